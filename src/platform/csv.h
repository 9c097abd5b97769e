#pragma once
// CSV rows as RFC 4180 writes them: fields separated by commas, a field with
// a comma, a double quote, a carriage return or a line feed put in double
// quotes with its quotes doubled, rows ended by CRLF.

#include <string>
#include <string_view>
#include <vector>

namespace sr {

using CsvRow = std::vector<std::string>;

// One row with its CRLF.
std::string FormatCsvRow(const CsvRow& cells);
// Every row of a CSV text. Line breaks inside quotes belong to the field; a
// lone LF ends a row as CRLF does. An unterminated quote runs to the end.
std::vector<CsvRow> ParseCsv(std::string_view text);

}  // namespace sr
