// Between the conversions' byte texts and the texts the dialog shows.
#pragma once

#include <QString>
#include <string>
#include <string_view>

/// Bytes as text to show: UTF-8 when they are valid UTF-8 (paths of this system), otherwise
/// Latin-1 (names read from the legacy files), so that no byte is lost.
QString display_text(std::string_view bytes);

/// A report text as the report box shows it: display_text with every "\r\n" as one line break.
QString report_display_text(std::string_view report);

/// A path or file name of this system in the local file name encoding, and back.
QString decode_file_name(std::string_view bytes);
std::string encode_file_name(const QString& name);
