// Writes the map and scenario documents piece by piece, in the exact order and bytes the YORL
// edition reads. Line feeds become CR LF in the output layer.
#include "writer/documents.h"

#include <utility>

#include "model/zero_text.h"
#include "platform/folder_listing.h"

namespace {

// Both documents carry this same constant, so converting one source twice gives the same stamp. A
// scenario document holds it twice: once in its own head and once in the map document embedded in
// it.
constexpr std::string_view kDateTime = "<DSV><![CDATA[2017.08.28  19:00:00]]></DSV>";

// Latin-1 as UTF-8, up to the first zero byte: at most twice its size.
char* add_utf8(char* p, std::string_view text) {
    for (const char c : text_to_zero(text)) {
        const auto byte = static_cast<unsigned char>(c);
        // Three ranges: 0x41 stays one byte, 0xA9 becomes C2 A9, and 0xE9 becomes C3 A9, since
        // 0xE9 - 0x40 = 0xA9.
        if (byte < 0x80) {
            *p++ = c;
        } else if (byte < 0xC0) {
            *p++ = static_cast<char>(0xC2);
            *p++ = c;
        } else {
            *p++ = static_cast<char>(0xC3);
            *p++ = static_cast<char>(byte - 0x40);
        }
    }
    // The end of what was written, from which the caller works out the length; no zero byte is
    // added.
    return p;
}

// The caller's held flag, not the record, decides whether H carries holder_gid or 0. Fixed markup
// goes through put_raw because it already spells out its CR LF; the type and name go through put,
// which turns their line feeds into CR LF.
void write_unit(TextOut& out, const UnitRecord& unit, bool held) {
    out.put_raw("<SCNU G=\"");
    out.put_int(unit.gid);
    out.put_raw("\" O=\"");
    out.put_int(unit.owner);
    out.put_raw("\" H=\"");
    out.put_int(held ? unit.holder_gid : 0);
    out.put_raw("\" U=\"");
    // A KOLT code may hold any byte, a line feed too, which the text output turns into "\r\n".
    out.put(unit.type_text);
    out.put_raw("\" X=\"");
    out.put_int(unit.x);
    out.put_raw("\" Y=\"");
    out.put_int(unit.y);
    out.put_raw("\" L=\"");
    out.put_int(unit.l_value);
    out.put_raw("\" V=\"");
    out.put_raw(unit.status_letter);
    out.put_raw("\"><N><![CDATA[");
    out.put(unit.name);
    out.put_raw("]]></N></SCNU>\r\n");
}

void write_square_detail(TextOut& out, const SquareDetail& d) {
    out.put_raw("<MSD X=\"");
    out.put_int(d.x);
    out.put_raw("\" Y=\"");
    out.put_int(d.y);
    out.put_raw("\" S=\"");
    out.put_int(d.resource);
    out.put_raw("\" R=\"");
    out.put_flag(d.road != 0);
    out.put_raw("\" M=\"");
    out.put_flag(d.mine != 0);
    out.put_raw("\" W=\"");
    out.put_flag(d.wasteland != 0);
    out.put_raw("\"/>\r\n");
}

// utf8 is scratch space lent by the caller: its old content is replaced for each city, and its
// storage can serve the next one.
void write_city(TextOut& out, const CityRecord& c, std::string& utf8) {
    out.put_raw("<CD X=\"");
    out.put_int(c.x);
    out.put_raw("\" Y=\"");
    out.put_int(c.y);
    out.put_raw("\" G=\"");
    // Passed on as an unsigned 32-bit value, so a gid of -1 goes out as 4294967295.
    out.put_int(static_cast<std::uint32_t>(c.gid));
    out.put_raw("\" E=\"");
    out.put_int(c.e_value);
    out.put_raw("\" I=\"");
    out.put_flag(c.important != 0);
    out.put_raw("\" P=\"");
    out.put_flag(c.p_flag != 0);
    out.put_raw("\"><N><![CDATA[");
    // Only the name is converted from Latin-1 here; unit_text below is written with the bytes the
    // model holds.
    latin1_to_utf8(c.name, utf8);
    out.put(utf8);
    out.put_raw("]]></N><S><![CDATA[");
    out.put(c.unit_text);
    out.put_raw("]]></S></CD>\r\n");
}

}  // namespace

void latin1_to_utf8(std::string_view text, std::string& out) {
    // Makes room for the worst case, two bytes for each input byte, then cuts back to what was
    // used: "Ab" takes 4 bytes and ends at 2. text must not be a view into out, which is resized
    // and overwritten while text is read.
    out.resize(2 * text.size());
    out.resize(static_cast<std::size_t>(add_utf8(out.data(), text) - out.data()));
}

void write_map_document(TextOut& out, const YORLData& model) {
    out.put_raw("<MDATA><MDA W=\"");
    out.put_int(model.width);
    out.put_raw("\" H=\"");
    out.put_int(model.height);
    out.put_raw("\" VW=\"");
    out.put_flag(model.wrap_ns != 0);
    out.put_raw("\" HW=\"");
    out.put_flag(model.wrap_we != 0);
    out.put_raw("\" NC=\"");
    // NC and IC come from counters kept in the model; they are not counted from model.cities here,
    // so code that changes the list has to keep them in step.
    out.put_int(model.city_count);
    out.put_raw("\" SC=\"0\" IC=\"");
    out.put_int(model.important_count);
    out.put_raw("\">\r\n");
    out.put_raw(kDateTime);
    out.put_raw("<DSC><![CDATA[A Conversion Map]]></DSC></MDA><MRS>\r\n");

    for (std::int32_t row = 0; row < model.height; ++row) {
        out.put_raw("<MR><![CDATA[");
        // Grid letters come from a fixed set without line feeds.
        out.put_raw(model.row_text(row));
        out.put_raw("]]></MR>\r\n");
    }
    out.put_raw("</MRS>\r\n");

    // An empty list is written as a single self-closing tag, here and for the cities below, while
    // the scenario's own lists keep their opening and closing tags even when empty.
    if (model.square_details().empty()) {
        out.put_raw("<MSDS/>\r\n");
    } else {
        out.put_raw("<MSDS>\r\n");
        for (const SquareDetail& d : model.square_details())
            write_square_detail(out, d);
        out.put_raw("</MSDS>\r\n");
    }

    if (model.cities.empty()) {
        out.put_raw("<CIS/>\r\n");
    } else {
        out.put_raw("<CIS>\r\n");
        std::string utf8;
        for (const CityRecord& c : model.cities)
            write_city(out, c, utf8);
        out.put_raw("</CIS>\r\n");
    }
    // No line break follows, so in a scenario document the SCIS tag comes directly after this one.
    out.put_raw("</MDATA>");
}

void write_scenario_document(TextOut& out, const YORLData& model) {
    out.put_raw("<SCEN><SCNA>");
    out.put_raw(kDateTime);
    out.put_raw("<D><![CDATA[");
    out.put(model.description);
    out.put_raw("]]></D>\r\n");
    out.put_raw("<U><![CDATA[KOUNITS]]></U>\r\n");
    out.put_raw("<SPLYIS>\r\n");
    for (const PlayerEntry& p : model.players) {
        out.put_raw("<SPLYI BP=\"");
        out.put_int(p.bp);
        out.put_raw("\">\r\n<PC TR=\"");
        out.put_int(p.tr);
        out.put_raw("\" TG=\"");
        out.put_int(p.tg);
        out.put_raw("\" TB=\"");
        out.put_int(p.tb);
        out.put_raw("\" BR=\"");
        out.put_int(p.br);
        out.put_raw("\" BG=\"");
        out.put_int(p.bg);
        out.put_raw("\" BB=\"");
        out.put_int(p.bb);
        out.put_raw("\" XR=\"255\" XG=\"255\" XB=\"255\"/>\r\n</SPLYI>\r\n");
    }
    out.put_raw("</SPLYIS>\r\n</SCNA>\r\n");

    // The complete map document, its own date stamp included, sits between the players and the
    // scenario's cities and units.
    write_map_document(out, model);

    out.put_raw("<SCIS>\r\n");
    for (const ScenarioCity& c : model.scenario_cities) {
        out.put_raw("<SCNC G=\"");
        out.put_int(c.gid);
        out.put_raw("\" O=\"");
        out.put_int(c.owner);
        out.put_raw("\" C=\"");
        out.put_flag(c.capital != 0);
        out.put_raw("\" S=\"");
        out.put_int(c.s_value);
        out.put_raw("\"/>\r\n");
    }
    out.put_raw("</SCIS>\r\n<UNHS>\r\n");
    for (const UnitRecord& u : model.free_units)
        write_unit(out, u, false);
    out.put_raw("</UNHS>\r\n<HOS>\r\n");
    for (const UnitRecord& u : model.held_units)
        write_unit(out, u, true);
    out.put_raw("</HOS>\r\n<SLEXS>\r\n</SLEXS>\r\n</SCEN>\r\n");
}

bool write_conversion_document(Conversion conversion, const std::string& source_path,
                               const YORLData& model, FileOps& ops, std::error_code* error,
                               const std::string& output_folder) {
    // The commands call this once the source has read whole: a source that fails leaves nothing
    // under the output folder, not even a folder.
    if (!output_folder.empty()) {
        // Receives the error even when the caller passed no error pointer. The folders are made
        // directly, not through ops, so a substitute FileOps does not see this step.
        std::error_code made;
        if (!make_folders(output_folder, made)) {
            if (error != nullptr)
                *error = made;
            return false;
        }
    }
    // The path drops the last four characters of the source's file name, whatever they are, and
    // adds the suffix: "alps.abc" gives "alps" plus the suffix. The lambda may capture by
    // reference because write_output_file calls it before returning, and at most once.
    return write_output_file(
        output_path(source_path, conversion.output_suffix(), output_folder),
        [&](TextOut& out) {
            if (conversion.writes_scenario_document()) {
                write_scenario_document(out, model);
            } else {
                write_map_document(out, model);
            }
        },
        ops, error);
}

bool write_document_of(Conversion conversion, const std::string& source_path, const YORLData& model,
                       const ConvertOptions& options, ConversionOutcome& outcome) {
    // Set before anything is written, so the outcome names the intended path even when the write
    // fails. It is built from the same arguments as in write_conversion_document and must stay so,
    // or the outcome would name another file.
    outcome.document_path =
        output_path(source_path, conversion.output_suffix(), options.output_folder);
    SystemFileOps system;
    FileOps& file_ops = options.file_ops != nullptr ? *options.file_ops : system;
    std::error_code error;
    // Assumes failure first, so both early returns below leave this status and only need to set
    // the reason.
    outcome.status = ConversionStatus::output_failed;
    if (!write_conversion_document(conversion, source_path, model, file_ops, &error,
                                   options.output_folder)) {
        outcome.reason = output_failure_reason(error);
        return false;
    }
    std::string why;
    // An empty after_document is skipped, as calling an empty std::function throws. When the
    // callback returns false the status stays output_failed although the document is already at
    // document_path, and the reason is whatever the callback put in why.
    if (options.after_document &&
        !options.after_document(conversion, model, outcome.document_path, why)) {
        outcome.reason = std::move(why);
        return false;
    }
    outcome.status = ConversionStatus::converted;
    return true;
}
