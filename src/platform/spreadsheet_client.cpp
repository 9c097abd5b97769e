// The spreadsheet client (see spreadsheet_client.h), recorded under sdk
// "spreadsheet".
//
// - A row is written with one write call and flushed before AppendRow
//   returns; the file is only ever appended to.
// - Names never reach the file system as they are: SafeFileName maps them to
//   one path component that cannot climb out of the sheets folder.

#include "platform/spreadsheet_client.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/log.h"
#include "platform/platform.h"

namespace sr {

namespace {
// Stores worksheets as CSV files and answers both directly and through posted handlers. Both
// operations get their path from WorksheetFile, which passes the two names through SafeFileName,
// then check the connection before touching the file. Whatever the outcome, each call is recorded
// and its handler, if given, is posted, so failures reach the caller by the same route as
// successes.
constexpr size_t kMaxFileName = 200;

bool Kept(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           ch == ' ' || ch == '-' || ch == '_' || ch == '.';
}
}  // namespace

// Escapes byte by byte: ".a/b" becomes "%2Ea%2Fb". A '%' is itself escaped, as %25, so two
// different names cannot give the same text.
std::optional<std::string> SpreadsheetClient::SafeFileName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const char ch = name[i];
        if (Kept(ch) && !(i == 0 && ch == '.')) {
            out += ch;
        } else {
            // Room for '%', two hex digits and the terminator. The cast to unsigned char keeps a
            // byte such as 0xC3 at two digits instead of sign-extending it.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", unsigned(static_cast<unsigned char>(ch)));
            out += buf;
        }
    }
    // The limit applies to the escaped text: 200 letters pass, but 67 slashes become 201
    // characters and are refused.
    if (out.size() > kMaxFileName) return std::nullopt;
    return out;
}

std::optional<std::filesystem::path> SpreadsheetClient::WorksheetFile(
    const std::string& sheet, const std::string& worksheet) const {
    auto s = SafeFileName(sheet);
    auto w = SafeFileName(worksheet);
    if (!s || !w) return std::nullopt;
    return platform_.world().dataDir() / "sheets" / *s / (*w + ".csv");
}

std::vector<CsvRow> SpreadsheetClient::ReadWorksheet(const std::string& sheet,
                                                     const std::string& worksheet,
                                                     ReadHandler onResult) {
    std::vector<CsvRow> rows;
    std::string error;
    auto file = WorksheetFile(sheet, worksheet);
    if (!platform_.connectivity().IsReachable()) {
        error = "offline";
    } else if (!file) {
        // A file that cannot be opened, such as a worksheet with no rows yet, is no error: it
        // reads as zero rows.
        error = "the sheet or worksheet name cannot be used";
    } else if (std::ifstream in{*file, std::ios::binary}) {
        std::ostringstream text;
        text << in.rdbuf();
        rows = ParseCsv(text.str());
    }
    nlohmann::json fields = {{"sheet", sheet}, {"worksheet", worksheet}, {"rows", rows.size()}};
    if (!error.empty()) fields["error"] = error;
    platform_.events().Record("spreadsheet", "read", std::move(fields));
    // The handler gets its own copy of the rows, since it runs after this call has returned them.
    if (onResult) platform_.Post([onResult = std::move(onResult), rows] { onResult(rows); });
    return rows;
}

bool SpreadsheetClient::AppendRow(const std::string& sheet, const std::string& worksheet,
                                  const CsvRow& cells, AppendHandler onDone) {
    std::string error;
    auto file = WorksheetFile(sheet, worksheet);
    if (cells.empty()) {
        error = "a row needs at least one cell";
    } else if (!platform_.connectivity().IsReachable()) {
        error = "offline";
    } else if (!file) {
        error = "the sheet or worksheet name cannot be used";
    } else {
        std::error_code ec;
        // The error code is not looked at here: if the folder is missing, the open below fails and
        // reports it.
        std::filesystem::create_directories(file->parent_path(), ec);
        const std::string line = FormatCsvRow(cells);
        std::FILE* f = std::fopen(file->c_str(), "ab");
        bool ok = f && std::fwrite(line.data(), 1, line.size(), f) == line.size();
        // `&& ok` comes last so that the flush, and the close after it, still run when the write
        // has failed; success needs all three.
        ok = f && std::fflush(f) == 0 && ok;
        if (f) ok = std::fclose(f) == 0 && ok;
        if (!ok) error = "cannot write " + file->string();
    }
    const bool ok = error.empty();
    nlohmann::json fields = {
        {"sheet", sheet}, {"worksheet", worksheet}, {"cells", cells}, {"ok", ok}};
    if (file) fields["file"] = file->string();
    if (!ok) {
        fields["error"] = error;
        Debug::LogWarning("spreadsheet: row not appended to " + sheet + "/" + worksheet + ": " +
                          error);
    }
    platform_.events().Record("spreadsheet", "append", std::move(fields));
    if (onDone) platform_.Post([onDone = std::move(onDone), ok] { onDone(ok); });
    return ok;
}

}  // namespace sr
