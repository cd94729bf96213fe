// The HTML tokenizer against html5lib's tokenizer cases, and the contract the
// tree builder relies on: state switches between tokens, NUL tokens, CDATA
// sections only where allowed, duplicate attributes in long tags.
#include "join/engine/tokenizer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace folioweld::engine;

namespace {

// A token written as a list of strings, so that two token lists compare and
// print whole: kind, name, attributes sorted by name, flags.
using TokenFields = std::vector<std::string>;

// The cases are read at run time from this folder, built from a directory the build defines; the
// first test skips itself when the folder is absent.
const QString s_tokenizerCases = QStringLiteral(FOLIOWELD_SHARED_DIR "/html5lib-tests/tokenizer");

// UTF-8, except that a lone surrogate (some cases have them) is written as
// the three bytes its code point would take, as the cases' input and output
// alike; the tokenizer passes such bytes through as it does any character.
std::string bytesOf(const QString &text)
{
    // Each UTF-16 unit is handled on its own unless it opens a surrogate pair, so the output is
    // plain UTF-8 for well-formed text.
    std::string bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A high surrogate counts as half of a pair only when a low surrogate follows it; one at
        // the end of the text, or one followed by anything else, falls to the lone-surrogate
        // branch.
        const bool pair = QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode());
        if (pair) {
            // The post-increment steps past the low half here, and the loop's own increment then
            // moves beyond the pair.
            bytes += text.mid(i++, 2).toUtf8().toStdString();
        } else if (QChar::isSurrogate(unit)) {
            // These three lines write the generic three-byte UTF-8 form of the unit; for U+D800
            // they give 0xED, then 0x80|0x20 = 0xA0, then 0x80.
            bytes += char(0xE0 | (unit >> 12));
            bytes += char(0x80 | ((unit >> 6) & 0x3F));
            bytes += char(0x80 | (unit & 0x3F));
        } else {
            // Any other single unit goes through Qt's encoder, which gives one to three bytes.
            bytes += QString(QChar(unit)).toUtf8().toStdString();
        }
    }
    return bytes;
}

// A case with "doubleEscaped" writes some characters as \uXXXX once more.
QString unescaped(QString text)
{
    // Matches a backslash, "u" and exactly four hex digits, in either case.
    static const QRegularExpression escape(QStringLiteral(R"(\\u([0-9A-Fa-f]{4}))"));
    QRegularExpressionMatch match;
    qsizetype from = 0;
    while ((match = escape.match(text, from)).hasMatch()) {
        // The six matched characters become one UTF-16 unit, which may be a lone surrogate;
        // bytesOf then writes that as three bytes.
        text.replace(match.capturedStart(), match.capturedLength(), QChar(char16_t(match.captured(1).toUShort(nullptr, 16))));
        from = match.capturedStart() + 1;
    }
    return text;
}

// One run's worth of data from a case file, with input and expected tokens already turned into the
// bytes the tokenizer is compared on.
struct Case {
    QString file;
    QString description;
    std::string input;
    std::vector<TokenFields> expected;
    QStringList initialStates;
    // Empty when the case gives none; the test then leaves the tokenizer's last start tag unset.
    std::string lastStartTag;
};

// Joins character data onto a preceding Character entry, so the two sides compare equal however
// the text was split into tokens.
void appendCharacters(std::vector<TokenFields> &tokens, std::string_view data)
{
    if (!tokens.empty() && tokens.back()[0] == "Character") {
        tokens.back()[1] += data;
    } else {
        tokens.push_back({"Character", std::string(data)});
    }
}

// Turns html5lib's output array into the field lists fieldsOf builds, so expected and actual lists
// compare element by element.
std::vector<TokenFields> expectedTokens(const QJsonArray &output, bool doubleEscaped)
{
    const auto text = [doubleEscaped](const QJsonValue &value) {
        // A JSON null, as a DOCTYPE's missing name or identifier, becomes "<null>", which is also
        // what fieldsOf writes for an absent part.
        return value.isNull() ? std::string("<null>") : bytesOf(doubleEscaped ? unescaped(value.toString()) : value.toString());
    };
    std::vector<TokenFields> tokens;
    for (const QJsonValue &value : output) {
        const QJsonArray token = value.toArray();
        const std::string kind = token[0].toString().toStdString();
        if (kind == "Character") {
            appendCharacters(tokens, text(token[1]));
        } else if (kind == "StartTag") {
            TokenFields fields{kind, text(token[1])};
            const QJsonObject attributes = token[2].toObject();
            std::vector<std::pair<std::string, std::string>> sorted;
            for (auto it = attributes.begin(); it != attributes.end(); ++it) {
                // Attribute names go through the same unescaping and encoding as values, since
                // both can hold escaped characters.
                sorted.emplace_back(text(it.key()), text(it.value()));
            }
            // Pairs sort by name first; JSON keys are unique, so this gives the same order as
            // fieldsOf's sort by name.
            std::sort(sorted.begin(), sorted.end());
            for (const auto &[name, attributeValue] : sorted) {
                fields.insert(fields.end(), {name, attributeValue});
            }
            // The self-closing flag is an optional fourth element; absent or false gives an empty
            // field.
            fields.push_back(token.size() > 3 && token[3].toBool() ? "self-closing" : "");
            tokens.push_back(fields);
        } else if (kind == "DOCTYPE") {
            // The fifth element is true when the DOCTYPE is correct, so false maps to
            // "force-quirks".
            tokens.push_back({kind, text(token[1]), text(token[2]), text(token[3]), token[4].toBool() ? "" : "force-quirks"});
        } else {
            // End tags carry only a name and comments only their data.
            tokens.push_back({kind, text(token[1])});
        }
    }
    return tokens;
}

// Reads every case in one .test file. An unreadable file records a failure and gives no cases,
// which also lowers the run count checked at the end of the test.
std::vector<Case> casesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    std::vector<Case> cases;
    // A file whose cases are not under "tests" yields an empty array and adds no runs.
    const QJsonArray tests = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("tests")).toArray();
    for (const QJsonValue &value : tests) {
        const QJsonObject test = value.toObject();
        const bool doubleEscaped = test.value(QStringLiteral("doubleEscaped")).toBool();
        const QString input = test.value(QStringLiteral("input")).toString();
        Case c;
        c.file = QFileInfo(path).fileName();
        c.description = test.value(QStringLiteral("description")).toString();
        // Escapes are undone before encoding, so an escaped surrogate reaches bytesOf as a real
        // unit.
        c.input = bytesOf(doubleEscaped ? unescaped(input) : input);
        c.expected = expectedTokens(test.value(QStringLiteral("output")).toArray(), doubleEscaped);
        c.lastStartTag = test.value(QStringLiteral("lastStartTag")).toString().toStdString();
        // A case without "initialStates" runs once, in the Data state.
        for (const QJsonValue &state : test.value(QStringLiteral("initialStates")).toArray({QStringLiteral("Data state")})) {
            c.initialStates.append(state.toString());
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

// Maps html5lib's state names to the tokenizer's states; only these six are known.
Tokenizer::State stateNamed(const QString &name)
{
    static const std::map<QString, Tokenizer::State> states = {
        {QStringLiteral("Data state"), Tokenizer::State::Data},
        {QStringLiteral("PLAINTEXT state"), Tokenizer::State::PLAINTEXT},
        {QStringLiteral("RCDATA state"), Tokenizer::State::RCDATA},
        {QStringLiteral("RAWTEXT state"), Tokenizer::State::RAWTEXT},
        {QStringLiteral("Script data state"), Tokenizer::State::ScriptData},
        {QStringLiteral("CDATA section state"), Tokenizer::State::CDATASection},
    };
    const auto found = states.find(name);
    // An unknown name is a non-fatal failure, and the run still goes ahead in the Data state.
    EXPECT_NE(found, states.end()) << "unknown initial state " << name.toStdString();
    return found == states.end() ? Tokenizer::State::Data : found->second;
}

// Writes a token in the same field layout expectedTokens builds from the case files.
TokenFields fieldsOf(const Token &token)
{
    switch (token.kind) {
    case Token::Kind::StartTag: {
        TokenFields fields{"StartTag", std::string(token.name)};
        std::vector<Attribute> sorted;
        // The attributes are copied, so sorting leaves the token's own order as parsed.
        for (std::size_t index = 0; index < token.attributes.size(); ++index) {
            sorted.push_back(token.attributes[index]);
        }
        // Sorting by name alone is enough because a start tag keeps only one attribute per name.
        std::sort(sorted.begin(), sorted.end(), [](const Attribute &left, const Attribute &right) { return left.name < right.name; });
        for (const Attribute &attribute : sorted) {
            fields.insert(fields.end(), {std::string(attribute.name), std::string(attribute.value)});
        }
        fields.push_back(token.selfClosing ? "self-closing" : "");
        return fields;
    }
    case Token::Kind::EndTag:
        return {"EndTag", std::string(token.name)};
    case Token::Kind::Comment:
        return {"Comment", std::string(token.data)};
    case Token::Kind::Doctype:
        return {"DOCTYPE", token.hasName ? std::string(token.name) : "<null>", token.hasPublicId ? token.publicId : "<null>",
            token.hasSystemId ? token.systemId : "<null>", token.forceQuirks ? "force-quirks" : ""};
    // Character and end-of-file tokens are handled by the callers before they reach this function;
    // any other kind gives an empty list.
    default:
        return {};
    }
}

// Every token up to the end, characters joined into runs as the cases write them.
std::vector<TokenFields> tokenize(Tokenizer &tokenizer)
{
    std::vector<TokenFields> tokens;
    // Each token is turned into fields before next() is called again, and the end-of-file token
    // itself is not recorded.
    for (const Token *token = &tokenizer.next(); token->kind != Token::Kind::EndOfFile; token = &tokenizer.next()) {
        if (token->kind == Token::Kind::Character) {
            appendCharacters(tokens, token->data);
        } else {
            tokens.push_back(fieldsOf(*token));
        }
    }
    return tokens;
}

// Parse errors are not compared: the engine reports none.
// xmlViolation.test lists its cases under another key, and they expect the
// changes an XML infoset needs, which a browser does not make: not run.
TEST(Tokenizer, PassesEveryHtml5libCase)
{
    if (!QDir(s_tokenizerCases).exists()) {
        GTEST_SKIP() << "html5lib's tokenizer cases are not at " << s_tokenizerCases.toStdString() << " (the shared folder next to the source tree)";
    }
    int runs = 0;
    // Only *.test files are read, in name order, so failures come out in a stable order.
    for (const QString &name : QDir(s_tokenizerCases).entryList({QStringLiteral("*.test")}, QDir::Files, QDir::Name)) {
        for (const Case &c : casesOf(QDir(s_tokenizerCases).filePath(name))) {
            // Each initial state is a separate run with a fresh tokenizer over the same input.
            for (const QString &state : c.initialStates) {
                SCOPED_TRACE(QStringLiteral("%1: %2 [%3]").arg(c.file, c.description, state).toStdString());
                Tokenizer tokenizer(c.input);
                tokenizer.setState(stateNamed(state));
                // The last start tag decides whether an end tag in RCDATA, RAWTEXT or script data
                // closes the text, so it is set only when the case names one.
                if (!c.lastStartTag.empty()) {
                    tokenizer.setLastStartTag(c.lastStartTag);
                }
                EXPECT_EQ(tokenize(tokenizer), c.expected);
                ++runs;
            }
        }
    }
    EXPECT_GT(runs, 6000); // the folder as shipped has 6,808 runs; fewer means cases went unread
}

// Every token up to the end, each character token on its own, switching the
// state after the start tags that switch it as the tree builder does.
std::vector<TokenFields> tokensAsTreeBuilderSees(const std::string &input, bool cdataAllowed = false)
{
    // Only these four start tags switch the state here, each to the state the tree builder gives
    // that element's content.
    static const std::map<std::string, Tokenizer::State> switches = {{"textarea", Tokenizer::State::RCDATA}, {"style", Tokenizer::State::RAWTEXT},
        {"script", Tokenizer::State::ScriptData}, {"plaintext", Tokenizer::State::PLAINTEXT}};
    Tokenizer tokenizer(input);
    std::vector<TokenFields> tokens;
    // Stops after 100 tokens, so a tokenizer that never reports the end cannot hang the test.
    for (int i = 0; i < 100; ++i) {
        // Set again before every token, as the tree builder decides this for each token from the
        // current node.
        tokenizer.setCdataAllowed(cdataAllowed);
        const Token &token = tokenizer.next();
        if (token.kind == Token::Kind::EndOfFile) {
            break;
        }
        // Character tokens are kept one by one, unlike in tokenize, so a test sees exactly where
        // the text was split.
        tokens.push_back(token.kind == Token::Kind::Character ? TokenFields{"Character", std::string(token.data)} : fieldsOf(token));
        // The state switches after the start tag is recorded and before the next token is read,
        // which is when the tree builder would do it.
        if (const auto found = switches.find(std::string(token.name)); token.kind == Token::Kind::StartTag && found != switches.end()) {
            tokenizer.setState(found->second);
        }
    }
    return tokens;
}

TEST(Tokenizer, HandsOverTokensInOrderWhenTheStateChangesBetweenThem)
{
    using Tokens = std::vector<TokenFields>;
    // In RCDATA "<b>" stays text while "&amp;" still decodes, and "</textarea>" closes the text
    // because textarea was the last start tag.
    EXPECT_EQ(tokensAsTreeBuilderSees("a<textarea><b>&amp;</textarea>x"),
        (Tokens{{"Character", "a"}, {"StartTag", "textarea", ""}, {"Character", "<b>&"}, {"EndTag", "textarea"}, {"Character", "x"}}));
    // RAWTEXT leaves "&amp;" undecoded; "</STYLE >" still ends it despite case and trailing space;
    // after </script> the tokenizer is back in Data, so "-->" is plain text.
    EXPECT_EQ(tokensAsTreeBuilderSees("<style>&amp;</STYLE ><script><!--</script>-->"),
        (Tokens{{"StartTag", "style", ""}, {"Character", "&amp;"}, {"EndTag", "style"}, {"StartTag", "script", ""}, {"Character", "<!--"}, {"EndTag", "script"},
            {"Character", "-->"}}));
    // PLAINTEXT has no end, so even its own end tag comes back as characters.
    EXPECT_EQ(tokensAsTreeBuilderSees("<plaintext></plaintext>"), (Tokens{{"StartTag", "plaintext", ""}, {"Character", "</plaintext>"}}));
}

TEST(Tokenizer, NulInTextIsATokenOfItsOwnOnlyWhereTheTreeBuilderDecides)
{
    using Tokens = std::vector<TokenFields>;
    const std::string nul(1, '\0');
    // In the Data state a NUL comes as a character token of its own, between the runs before and
    // after it.
    EXPECT_EQ(tokensAsTreeBuilderSees("a" + nul + "b"), (Tokens{{"Character", "a"}, {"Character", nul}, {"Character", "b"}}));
    // Inside a CDATA section the NUL is split off the same way, and the closing "]]>" gives no
    // token.
    EXPECT_EQ(tokensAsTreeBuilderSees("<![CDATA[a" + nul + "]]>", true), (Tokens{{"Character", "a"}, {"Character", nul}}));
    // In RCDATA the NUL becomes U+FFFD and stays in the same run as the text around it.
    EXPECT_EQ(tokensAsTreeBuilderSees("<textarea>a" + nul + "b"), (Tokens{{"StartTag", "textarea", ""}, {"Character", "a\uFFFDb"}}));
}

TEST(Tokenizer, OpensCdataSectionsOnlyWhereAllowed)
{
    using Tokens = std::vector<TokenFields>;
    // Where CDATA is allowed, the section's content comes out as characters, markup included.
    EXPECT_EQ(tokensAsTreeBuilderSees("<![CDATA[<b>]]>", true), (Tokens{{"Character", "<b>"}}));
    // Where it is not, "<![CDATA[" opens a bogus comment that ends at the first ">", leaving "]]>"
    // as text.
    EXPECT_EQ(tokensAsTreeBuilderSees("<![CDATA[<b>]]>", false), (Tokens{{"Comment", "[CDATA[<b"}, {"Character", "]]>"}}));
}

// Each row checks only the last token, which is the one holding the carriage returns.
TEST(Tokenizer, ReadsCarriageReturnsAsLineFeedsInEveryState)
{
    struct Row {
        const char *name;
        std::string input;
        TokenFields expected;
    };
    const Row rows[] = {
        {"text", "a\r\nb\rc\r", {"Character", "a\nb\nc\n"}},
        {"double-quoted value", "<p x=\"1\r\n2\r\">", {"StartTag", "p", "x", "1\n2\n", ""}},
        {"single-quoted value", "<p x='\r\r\n'>", {"StartTag", "p", "x", "\n\n", ""}},
        {"between attributes", "<p\rx\r\n=\r1\r>", {"StartTag", "p", "x", "1", ""}},
        {"comment", "<!--\r\n-\r-->", {"Comment", "\n-\n"}},
        {"raw text", "<style>\r\r\n", {"Character", "\n\n"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Uses the tree builder's view so that the style row switches into RAWTEXT.
        const auto tokens = tokensAsTreeBuilderSees(row.input);
        // A fatal check, so back() is never called on an empty list.
        ASSERT_FALSE(tokens.empty());
        EXPECT_EQ(tokens.back(), row.expected);
    }
}

// Names and values as written are read in place, changed ones are copied;
// dropping a repeated attribute must not disturb either kind.
TEST(Tokenizer, MixesAttributesReadInPlaceWithChangedOnes)
{
    using namespace std::string_literals;
    // The std::string literal keeps the embedded NUL, which a plain char pointer would end at.
    const std::string input = "<P Class=x ID=\"a&amp;b\" class='gone&lt;' id=Y\0z data-X=\"1\r\n2\" title=plain>some text"s;
    // True when a view points into the input's own buffer, meaning it was read in place and not
    // copied.
    const auto inInput = [&](std::string_view text) { return text.data() >= input.data() && text.data() + text.size() <= input.data() + input.size(); };
    Tokenizer tokenizer(input);
    const Token &p = tokenizer.next();
    // The tag name comes out lowercased.
    EXPECT_EQ(p.name, "p");
    // Names are lowercased, "&amp;" decodes and CRLF becomes LF; the later class and id, including
    // the value holding the NUL, are dropped as repeats.
    const std::vector<std::pair<std::string, std::string>> expected = {{"class", "x"}, {"id", "a&b"}, {"data-x", "1\n2"}, {"title", "plain"}};
    ASSERT_EQ(p.attributes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(p.attributes[i].name, expected[i].first);
        EXPECT_EQ(p.attributes[i].value, expected[i].second);
    }
    // title and plain need no change, so both the name and the value must still point into the
    // input.
    EXPECT_TRUE(inInput(p.attributes[3].name));
    EXPECT_TRUE(inInput(p.attributes[3].value));
    const Token &text = tokenizer.next();
    EXPECT_EQ(text.data, "some text");
    // Text after the tag is also read in place.
    EXPECT_TRUE(inInput(text.data));
}

TEST(Tokenizer, KeepsTheFirstOfRepeatedAttributesInATagWithMany)
{
    // The tag gets a0 to a39 with values 0 to 39, plus a repeat of a5 after every tenth attribute
    // and a repeat of a39 at the end.
    std::string input = "<p";
    TokenFields expected{"StartTag", "p"};
    for (int i = 0; i < 40; ++i) {
        input += " a" + std::to_string(i) + "=" + std::to_string(i);
        input += i % 10 == 9 ? " a5=again" : "";
    }
    input += " a39=again><br a1=x>";
    Tokenizer tokenizer(input);
    const Token &p = tokenizer.next();
    // All five repeats are dropped and the 40 first occurrences stay in source order.
    ASSERT_EQ(p.attributes.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(p.attributes[i].name, "a" + std::to_string(i));
        // Each attribute keeps its first value, not "again".
        EXPECT_EQ(p.attributes[i].value, std::to_string(i));
    }
    const Token &br = tokenizer.next();
    // a1 was already seen in the previous tag, yet br keeps it, so names seen in one tag do not
    // carry over to the next.
    ASSERT_EQ(br.attributes.size(), 1u);
    EXPECT_EQ(br.attributes[0].value, "x");
    // After the end, further calls keep returning end of file.
    EXPECT_EQ(tokenizer.next().kind, Token::Kind::EndOfFile);
    EXPECT_EQ(tokenizer.next().kind, Token::Kind::EndOfFile);
}

} // namespace
