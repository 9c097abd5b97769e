// The spreadsheet client: CSV rows that survive any review text, and sheet
// names that cannot reach outside the sheets folder.

#include <fstream>
#include <set>
#include <sstream>

#include "platform_fixture.h"

namespace sr::test {
namespace {

// Tests the spreadsheet client from its CSV text up to the files it writes. Rows are formatted,
// appended to a file per worksheet inside a folder per sheet, and parsed back, so writer and
// reader must agree on quoting. Results are returned at once, while handlers get theirs on a later
// frame. Sheet names are mapped to file names that stay inside one folder and do not collide.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The review cell holds a comma, quotes, a CRLF and a lone LF, the characters that would otherwise
// split a cell or a row.
const CsvRow kReview = {"12/23/2026", "Stack Run",
                        "0.1.0",      "Great game, \"really\" fun\r\nbut the ads, oh\nthe ads",
                        "4",          "Pixel 7"};

TEST(Csv, QuotesOnlyWhatNeedsQuoting) {
    EXPECT_EQ(FormatCsvRow(kReview),
              "12/23/2026,Stack Run,0.1.0,\"Great game, \"\"really\"\" fun\r\nbut the ads, "
              "oh\nthe ads\",4,Pixel 7\r\n");
    EXPECT_EQ(FormatCsvRow({"a", "", "b"}), "a,,b\r\n");
    // A lone empty cell is written as a pair of quotes; otherwise the row would be a blank line,
    // with nothing to show that it has a cell.
    EXPECT_EQ(FormatCsvRow({""}), "\"\"\r\n");
    // A quote is doubled and then wrapped, which makes four. Spaces need no quoting and are kept.
    EXPECT_EQ(FormatCsvRow({"\"", " x "}), "\"\"\"\", x \r\n");
}

TEST(Csv, ReadsBackWhatItWrites) {
    const std::vector<CsvRow> rows = {kReview, {"a", "", "b"}, {""}, {"\"", " x "}, {"last"}};
    std::string text;
    for (auto& r : rows) text += FormatCsvRow(r);
    EXPECT_EQ(ParseCsv(text), rows);
    // Lone LFs end rows as well, and the last row needs no line end.
    EXPECT_EQ(ParseCsv("a,b\nc"), (std::vector<CsvRow>{{"a", "b"}, {"c"}}));
    EXPECT_EQ(ParseCsv(""), std::vector<CsvRow>{});
}

TEST_F(PlatformTest, AReviewWithCommasQuotesAndLineBreaksStaysOneRow) {
    auto& sheets = platform().spreadsheets();
    bool done = false;
    EXPECT_TRUE(sheets.AppendRow("reviews-sheet", "Reviews", kReview, [&](bool ok) { done = ok; }));
    EXPECT_FALSE(done) << "the handler runs on a later frame";
    Step();
    EXPECT_TRUE(done);
    EXPECT_TRUE(sheets.AppendRow("reviews-sheet", "Reviews", {"second", "row"}));

    auto file = dataDir() / "sheets" / "reviews-sheet" / "Reviews.csv";
    EXPECT_EQ(ReadFile(file), FormatCsvRow(kReview) + FormatCsvRow({"second", "row"}));

    std::vector<CsvRow> handed;
    auto rows = sheets.ReadWorksheet("reviews-sheet", "Reviews",
                                     [&](const std::vector<CsvRow>& r) { handed = r; });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], kReview);
    Step();
    // The handler receives the same rows that the call had already returned.
    EXPECT_EQ(handed, rows);
    // A worksheet never written to reads as no rows, not as an error.
    EXPECT_TRUE(sheets.ReadWorksheet("reviews-sheet", "Empty").empty());

    const nlohmann::json* append = platform().events().Last("spreadsheet", "append");
    ASSERT_NE(append, nullptr);
    EXPECT_EQ((*append)["cells"], (nlohmann::json{"second", "row"}));
    EXPECT_EQ((*append)["ok"], true);
}

TEST_F(PlatformTest, UnsafeSheetNamesStayInsideTheSheetsFolder) {
    auto& sheets = platform().spreadsheets();
    const auto root = dataDir() / "sheets";
    // "a/b", "a\b", "a_b" and "a%2Fb" stand together to catch a mapping that turns different names
    // into the same file. The explicit length of 8 keeps the text after the NUL, where a plain
    // literal would end.
    const std::string names[] = {"../escape",
                                 "../../../../tmp/x",
                                 "/etc/passwd",
                                 "..",
                                 ".",
                                 "a/b",
                                 "a\\b",
                                 "a_b",
                                 "a%2Fb",
                                 ".hidden",
                                 "~root",
                                 "line\nbreak",
                                 std::string("nul\0byte", 8),
                                 "Reviews 2026"};
    std::set<std::filesystem::path> files;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto file = sheets.WorksheetFile(name, name);
        ASSERT_TRUE(file);
        // Exactly two levels below the root: a sheet folder and a file in it.
        EXPECT_EQ(file->parent_path().parent_path(), root) << *file;
        const std::string sheetDir = file->parent_path().filename().string();
        EXPECT_EQ(sheetDir.find('/'), std::string::npos);
        // Paths are compared as text, so a sheet folder called ".." would pass the parent check
        // above; it has to be ruled out by name.
        EXPECT_NE(sheetDir, "..");
        EXPECT_NE(sheetDir, ".");
        EXPECT_FALSE(sheetDir.starts_with('.'));
        // insert reports false in second when the path is already in the set.
        EXPECT_TRUE(files.insert(*file).second) << "two names share " << *file;
    }
    EXPECT_EQ(sheets.WorksheetFile("Reviews 2026", "Sheet1")->filename(), "Sheet1.csv");

    // Repeats the check with a real write: the row must land in the mapped file and nothing may
    // appear beside the data folder.
    ASSERT_TRUE(sheets.AppendRow("../../outside", "../x", {"row"}));
    EXPECT_FALSE(std::filesystem::exists(dataDir().parent_path() / "outside"));
    EXPECT_TRUE(std::filesystem::exists(*sheets.WorksheetFile("../../outside", "../x")));

    // An empty name or one of 300 characters has no file at all, and appending to such a sheet
    // fails.
    EXPECT_FALSE(sheets.WorksheetFile("", "Reviews"));
    EXPECT_FALSE(sheets.WorksheetFile("sheet", std::string(300, 'x')));
    EXPECT_FALSE(sheets.AppendRow("", "Reviews", {"row"}));
}

TEST_F(PlatformTest, AppendingNeedsTheNetworkAndAtLeastOneCell) {
    auto& sheets = platform().spreadsheets();
    EXPECT_FALSE(sheets.AppendRow("s", "w", {}));
    platform().connectivity().SetReachability(Reachability::None);
    // Starts as true, so that false afterwards proves the handler ran and was told of the failure.
    bool result = true;
    EXPECT_FALSE(sheets.AppendRow("s", "w", {"row"}, [&](bool ok) { result = ok; }));
    Step();
    EXPECT_FALSE(result);
    // A refused append leaves no file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(*sheets.WorksheetFile("s", "w")));
    EXPECT_EQ((*platform().events().Last("spreadsheet", "append"))["error"], "offline");
}

}  // namespace
}  // namespace sr::test
