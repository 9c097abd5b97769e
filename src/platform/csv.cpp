// CSV rows (see csv.h).

#include "platform/csv.h"

namespace sr {

// Turns cells into CSV text and back. Writing quotes a cell only when its content needs it;
// reading walks the text once, character by character, gathering a field, then a row, then the
// list of rows. A cell holding a"b is written as "a""b" and reads back unchanged.
std::string FormatCsvRow(const CsvRow& cells) {
    std::string out;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i) out += ',';
        const std::string& c = cells[i];
        // A row of one empty field is written "" so it does not read back as no row.
        const bool quote =
            c.find_first_of(",\"\r\n") != std::string::npos || (cells.size() == 1 && c.empty());
        if (!quote) {
            out += c;
            continue;
        }
        out += '"';
        for (char ch : c) {
            if (ch == '"') out += '"';
            out += ch;
        }
        out += '"';
    }
    out += "\r\n";
    return out;
}

std::vector<CsvRow> ParseCsv(std::string_view text) {
    std::vector<CsvRow> rows;
    CsvRow row;
    std::string field;
    // inQuotes means inside an open quote, and quoted that this field has already had one, so a
    // later quote is plain text. any marks a row that has begun, which keeps a row made of just ""
    // although its field is empty.
    bool inQuotes = false, quoted = false, any = false;
    auto endField = [&] {
        row.push_back(std::move(field));
        field.clear();
        quoted = false;
    };
    auto endRow = [&] {
        endField();
        rows.push_back(std::move(row));
        row.clear();
        any = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (inQuotes) {
            if (ch == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        if (ch == '"' && field.empty() && !quoted) {
            inQuotes = quoted = any = true;
        } else if (ch == ',') {
            endField();
            any = true;
        } else if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;  // the LF ends the row
        } else if (ch == '\n') {
            // Blank lines yield no row.
            if (any || !row.empty() || !field.empty()) endRow();
        } else {
            field += ch;
            any = true;
        }
    }
    // The last row may lack a line break, or end inside an open quote; it is kept either way.
    if (any || !row.empty() || !field.empty()) endRow();
    return rows;
}

}  // namespace sr
