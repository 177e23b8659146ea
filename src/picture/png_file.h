// The picture of a converted map as a PNG file beside its document, written like a document:
// into a new file that replaces the target only when it is complete.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include "picture/picture.h"
#include "platform/output_files.h"

/// The picture file beside a document: the document's path plus ".png".
std::string picture_path(const std::string& document_path);

/// Draws the picture of a conversion's model (with its owners' colours and units for a scenario
/// document) within fit x fit pixels (0 for the default size) and writes it beside the document:
/// false with reason telling why when there is no picture or it cannot be written.
bool write_document_picture(bool scenario, const YORLData& model, const std::string& document_path,
                            std::int32_t fit, FileOps& ops, std::string& reason);
