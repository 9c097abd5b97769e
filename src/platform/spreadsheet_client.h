#pragma once
// The spreadsheet service client: append a row of texts to a worksheet and
// read a worksheet back. Each worksheet is a CSV file in the data folder,
// sheets/<sheet>/<worksheet>.csv, one row per append however many commas,
// quotes or line breaks its texts hold.
//
// - Sheet and worksheet names come from outside the program: they are mapped
//   to file names that stay inside the sheets folder (letters, digits, space,
//   '-', '_' and '.' kept; anything else, and a leading '.', written as %XX).
//   An empty or overlong name is refused.
// - Appends need the network, as the service does: offline they fail.
// - Handlers run on a later frame; calls and results are recorded in the
//   event log (sdk "spreadsheet").

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/csv.h"

namespace sr {

class Platform;

class SpreadsheetClient {
public:
    using ReadHandler = std::function<void(const std::vector<CsvRow>& rows)>;
    using AppendHandler = std::function<void(bool ok)>;

    explicit SpreadsheetClient(Platform& platform) : platform_(platform) {}

    // The rows appended so far (also handed to `onResult` on a later frame).
    std::vector<CsvRow> ReadWorksheet(const std::string& sheet, const std::string& worksheet,
                                      ReadHandler onResult = {});
    // Returns whether the row was written.
    bool AppendRow(const std::string& sheet, const std::string& worksheet, const CsvRow& cells,
                   AppendHandler onDone = {});

    // The file of a worksheet, or none when a name cannot be used.
    std::optional<std::filesystem::path> WorksheetFile(const std::string& sheet,
                                                       const std::string& worksheet) const;
    // A name as a file name inside one folder; none when empty or too long.
    static std::optional<std::string> SafeFileName(std::string_view name);

private:
    Platform& platform_;
};

}  // namespace sr
