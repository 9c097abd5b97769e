// Every reader of the game's JSON files meets the same bad documents: a
// number too large for a double, nesting far deeper than any content, a
// syntax error, a huge bad value. Each ends in its own clear error naming
// the file and the place, never in a crash.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/engine.h"
#include "engine/input/input_script.h"
#include "engine/json_util.h"
#include "platform/platform.h"
#include "support/world_fixture.h"

namespace sr {
namespace {

// One bad input and what its error must say; the name only labels the failing case in the test
// output.
struct BadDocument {
    const char* name;
    std::string text;
    // Matched as a substring. It must contain " at ", because the input script check searches only
    // for the part from there on.
    std::string message;  // part of the error every reader gives
};

// Columns count from 1. In the first text the 1 of 1e400 is character 41; in the deep lists the
// 257th bracket is the first one past the 256 allowed levels.
std::vector<BadDocument> BadDocuments() {
    return {
        {"huge number", R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})",
         "JSON number out of range at line 1, column 41: 1e400 is too large"},
        {"deep lists", std::string(100000, '[') + std::string(100000, ']'),
         "JSON nested too deep at line 1, column 257"},
        {"deep objects",
         [] {
             // Balanced and valid apart from its depth, so nothing but the nesting limit can
             // reject it.
             std::string s;
             for (int i = 0; i < 60000; ++i) s += "{\"a\":";
             return s + "1" + std::string(60000, '}');
         }(),
         "lists and objects may nest at most 256 levels"},
        {"syntax", "{\"objects\": [\n  {\"name\": }]}", "JSON syntax error at line 2, column 12"},
    };
}

class ReadersTest : public test::WorldTest {
protected:
    std::filesystem::path Write(const std::string& text) {
        auto file = dataDir() / ("doc" + std::to_string(n_++) + ".json");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a reader opens the file.
        std::ofstream(file) << text;
        return file;
    }
    int n_ = 0;
};

TEST_F(ReadersTest, EveryReaderReportsABadDocumentWithItsPlace) {
    for (const BadDocument& d : BadDocuments()) {
        SCOPED_TRACE(d.name);
        auto file = Write(d.text);
        // Passes only if the read throws ContentError; a read that returns is recorded as a
        // failure and the remaining readers still run.
        auto expectContentError = [&](const char* reader, const std::function<void()>& read) {
            try {
                read();
                ADD_FAILURE() << reader << " read it";
            } catch (const ContentError& e) {
                EXPECT_EQ(e.file(), file.string()) << reader;
                EXPECT_NE(e.message().find(d.message), std::string::npos)
                    << reader << ": " << e.what();
            }
        };
        expectContentError("scene", [&] { world().LoadSceneFile(file); });
        expectContentError("template", [&] { world().content().Template(file.string()); });
        expectContentError("platform settings", [&] { Platform::Get().LoadSettingsFile(file); });
        try {
            InputScript::Load(file);
            ADD_FAILURE() << "the input script read it";
        } catch (const InputScriptError& e) {
            const std::string what = e.what();
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix.
            EXPECT_EQ(what.rfind(file.string() + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(d.message.substr(d.message.find(" at "))), std::string::npos)
                << what;
        }
    }
}

TEST_F(ReadersTest, AScriptQuotesOnlyAShortPrefixOfABadValue) {
    std::string huge(1 << 20, 'x');
    try {
        InputScript::Parse(R"([{"at": 0, "tap": ")" + huge + R"("}])", "big.json");
        FAIL() << "parsed";
    } catch (const InputScriptError& e) {
        const std::string what = e.what();
        // The bad value alone is 1,048,576 characters, so the limit holds only if it is cut.
        EXPECT_LT(what.size(), 300u);
        EXPECT_NE(what.find("\"xxxxxxxxxx"), std::string::npos) << what;
        EXPECT_NE(what.find("..."), std::string::npos) << what;
    }
}

TEST(JsonText, InvalidUtf8IsEscapedByteByByte) {
    EXPECT_EQ(EscapeInvalidUtf8("scenes/caf\xc3\xa9.json"), "scenes/caf\xc3\xa9.json");
    // The literal is split because "\xffb" would take the b as another hex digit. The final C3
    // opens a two-byte sequence that never ends.
    EXPECT_EQ(EscapeInvalidUtf8("a\xff"
                                "b\xc3"),
              "a\\xFFb\\xC3");
    EXPECT_EQ(EscapeInvalidUtf8("\xc0\xaf"), "\\xC0\\xAF") << "an overlong slash";
    EXPECT_EQ(EscapeInvalidUtf8("\xed\xa0\x80"), "\\xED\\xA0\\x80") << "a lone surrogate";
}

}  // namespace
}  // namespace sr
