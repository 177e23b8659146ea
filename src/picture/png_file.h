// A picture as a PNG file, written like a document: into a new file that replaces the target only
// when it is complete.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

#include "picture/picture.h"
#include "platform/output_files.h"

/// The PNG bytes of the picture; empty when the encoder fails.
std::string png_bytes(const Picture& picture);

/// Writes the picture as a PNG file at target with write_output_file: false on any failure (an
/// earlier file then stays), with reason receiving why.
bool write_png_file(const std::string& target, const Picture& picture, FileOps& ops,
                    std::string& reason);

/// The picture file beside a document: the document's path plus ".png".
std::string picture_path(const std::string& document_path);

/// Draws the picture of a conversion's model (with its owners' colours and units for a scenario
/// document) within fit x fit pixels (0 for the default size) and writes it beside the document:
/// false with reason telling why when there is no picture or it cannot be written.
bool write_document_picture(bool scenario, const YORLData& model, const std::string& document_path,
                            std::int32_t fit, FileOps& ops, std::string& reason);
