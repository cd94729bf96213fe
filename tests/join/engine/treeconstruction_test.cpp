// The tree builder against html5lib's tree-construction cases: whole pages and
// fragments, with scripting on and off, each tree written in the cases' own
// format and compared line for line.
#include "join/engine/treebuilder.h"
#include "treedump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace folioweld::engine;
using folioweld::engine::treedump::treeDump;

namespace {

// The cases come from a folder fixed at build time through FOLIOWELD_SHARED_DIR. When a file is
// missing there, the test for that file is skipped rather than failed.
const std::filesystem::path s_casesFolder = FOLIOWELD_SHARED_DIR "/html5lib-tests/tree-construction";

// One case as read from a .dat file. expected has its trailing newlines removed, so it can be
// compared directly with treeDump's output, which never ends in a newline.
struct Case {
    int number = 0; // 1-based, in its file
    std::string data;
    std::string expected;
    // Set only when the case has a #document-fragment section. It holds the line after that
    // marker, which contextOf turns into a namespace and a local name.
    std::optional<std::string> context; // a fragment case's context element
    // A case marked #script-on or #script-off runs only in that mode. A case without either mark
    // runs twice, once in each mode.
    std::optional<bool> scripting; // unset: the tree holds either way
};

// Cases where Folioweld does as Chromium does rather than as the case expects:
// file, case number, and why.
struct Deviation {
    const char *file;
    int number;
    const char *reason;
};
// Each entry is expected to give a different tree from the case's. Once it gives the same tree,
// the test fails, so the list can only hold differences that still exist.
constexpr Deviation s_deviations[] = {
    {"noscript01.dat", 13, "scripting off, a <head> tag inside the head's <noscript> closes the noscript in Chromium, so the comment after it lands in <head>"},
};

// Linear search on both the file name and the 1-based case number. Returns null for any case that
// is not listed.
const Deviation *deviationFor(const std::string &file, int number)
{
    for (const Deviation &deviation : s_deviations) {
        if (file == deviation.file && number == deviation.number) {
            return &deviation;
        }
    }
    return nullptr;
}

// Binary mode hands the parser every byte of the file, carriage returns included, without any
// conversion.
std::string readFile(const std::filesystem::path &path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

// Removes every trailing '\n', not just one. The blank line that separates cases and the file's
// final newline therefore never reach the comparison.
std::string trimmedNewlines(std::string text)
{
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// One case: "#data", the input, "#errors" and its lines, optional sections,
// "#document" and the expected tree up to the blank line before the next case.
Case parseCase(const std::string &block, int number)
{
    Case result;
    result.number = number;
    // The input starts just after the "#data" header line. It runs up to the newline before
    // "#errors", so that newline is not part of the input.
    const std::size_t dataStart = block.find('\n') + 1;
    const std::size_t errors = block.find("\n#errors\n", dataStart - 1);
    result.data = block.substr(dataStart, errors - dataStart);
    // Everything between #errors and #document is scanned line by line. Error lines match none of
    // the markers and are ignored; only the fragment and scripting markers set fields.
    const std::size_t document = block.find("\n#document\n", errors);
    std::istringstream sections(block.substr(errors, document - errors));
    std::string line;
    while (std::getline(sections, line)) {
        if (line == "#document-fragment") {
            // The fragment's context is the whole line that follows the #document-fragment marker.
            std::getline(sections, line);
            result.context = line;
        } else if (line == "#script-off") {
            result.scripting = false;
        } else if (line == "#script-on") {
            result.scripting = true;
        }
    }
    // The expected tree is everything after the "\n#document\n" marker, minus trailing newlines.
    result.expected = trimmedNewlines(block.substr(document + std::string_view("\n#document\n").size()));
    return result;
}

// Splits the file at each "\n\n#data\n". Each case is numbered from 1 in file order, which is the
// numbering that s_deviations uses.
std::vector<Case> readCases(const std::filesystem::path &path)
{
    const std::string text = readFile(path);
    std::vector<Case> cases;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t next = text.find("\n\n#data\n", start);
        // A block ends one character past the split point, so it keeps the last tree line's own
        // newline. For example, with the split at index 40, end is 41 and the next case starts at
        // 42, on "#data".
        const std::size_t end = next == std::string::npos ? text.size() : next + 1;
        cases.push_back(parseCase(text.substr(start, end - start), int(cases.size()) + 1));
        start = next == std::string::npos ? text.size() : next + 2;
    }
    return cases;
}

// "svg x" gives the Svg namespace with local name "x", and "math x" gives MathMl with "x". Any
// other text becomes the whole local name, and ns keeps FragmentContext's default.
FragmentContext contextOf(const std::string &description)
{
    FragmentContext context;
    std::string_view name = description;
    if (name.starts_with("svg ")) {
        context.ns = Namespace::Svg;
        name.remove_prefix(4);
    } else if (name.starts_with("math ")) {
        context.ns = Namespace::MathMl;
        name.remove_prefix(5);
    }
    context.localName = name;
    return context;
}

// A fresh Document for each run, so the two scripting modes share nothing. A fragment dumps the
// node that parseFragment returns; a whole page dumps from the document's root.
std::string treeOf(const Case &testCase, bool scripting)
{
    Document document;
    const TreeBuilder::Options options{scripting};
    if (testCase.context) {
        return treeDump(document, TreeBuilder::parseFragment(testCase.data, document, contextOf(*testCase.context), options));
    }
    TreeBuilder::parseDocument(testCase.data, document, options);
    return treeDump(document, document.root());
}

// Parameterised by a file name inside s_casesFolder. Each instantiation runs every case in that
// file.
class TreeConstruction : public ::testing::TestWithParam<const char *>
{
};

TEST_P(TreeConstruction, EveryCaseGivesTheExpectedTree)
{
    const std::filesystem::path path = s_casesFolder / GetParam();
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << "html5lib's tree-construction cases are not at " << s_casesFolder << " (../shared beside the project)";
    }
    const std::vector<Case> cases = readCases(path);
    // A file that parses to no cases would otherwise pass without checking anything.
    ASSERT_FALSE(cases.empty());
    int passed = 0;
    for (const Case &testCase : cases) {
        const Deviation *deviation = deviationFor(GetParam(), testCase.number);
        // Tries scripting on, then off. A case that names one mode skips the other.
        for (const bool scripting : {true, false}) {
            if (testCase.scripting && *testCase.scripting != scripting) {
                continue;
            }
            const std::string tree = treeOf(testCase, scripting);
            // A listed deviation must still differ in every mode it runs. Its runs are never
            // counted as passes.
            if (deviation != nullptr) {
                EXPECT_NE(tree, testCase.expected) << "case " << testCase.number << " now passes: drop it from the deviations";
                continue;
            }
            EXPECT_EQ(tree, testCase.expected) << "case " << testCase.number << (scripting ? " (scripting on)" : " (scripting off)") << "\n#data\n"
                                               << testCase.data << "\n#context " << testCase.context.value_or("none");
            passed += tree == testCase.expected ? 1 : 0;
        }
    }
    // Counts runs rather than cases: a case without a scripting mark can add two.
    std::printf("%s: %d runs pass\n", GetParam(), passed);
}

// One test for each file. The lambda derives the test name, because gtest allows only letters,
// digits and underscores in names.
INSTANTIATE_TEST_SUITE_P(Html5lib, TreeConstruction,
    ::testing::Values("adoption01.dat", "comments01.dat", "doctype01.dat", "entities01.dat", "html5test-com.dat", "inbody01.dat", "isindex.dat",
        "main-element.dat", "math.dat", "namespace-sensitivity.dat", "noscript01.dat", "quirks01.dat", "ruby.dat", "scriptdata01.dat", "svg.dat",
        "tables01.dat", "template.dat", "tests1.dat", "tests2.dat", "tests3.dat", "tests4.dat", "tests5.dat", "tests6.dat", "tests7.dat", "tests8.dat",
        "tests9.dat", "tests10.dat", "tests11.dat", "tests12.dat", "webkit01.dat"),
    [](const ::testing::TestParamInfo<const char *> &info) {
        // For example, "html5test-com.dat" is cut at its first '.' and then becomes
        // "html5test_com".
        std::string name = info.param;
        name = name.substr(0, name.find('.'));
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
