// The HTML standard's tokenizer: preprocessing of the input stream, the
// tokenization states and character references.
#include "tokenizer.h"

#include "characterreferences.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace folioweld::engine {

namespace {

// U+FFFD as UTF-8, appended wherever a state replaces a NUL: attribute values, comments, names,
// doctype identifiers and raw text. Only the data and CDATA states emit the NUL itself.
constexpr std::string_view s_replacementCharacter = "\xEF\xBF\xBD";
// Beyond this many attributes a tag's names go into a hash table for the
// duplicate check, so that a tag with a million attributes stays linear.
constexpr size_t s_linearAttributeCheck = 16;

// The bytes that end a run of plain text in a state: CR (read as LF), NUL and
// the state's own.
constexpr std::array<bool, 256> stopsAt(std::string_view characters)
{
    // Value-initialised, so every byte not named stays false and a run passes over it, bytes of
    // 0x80 and above included; a multi-byte UTF-8 sequence is never split by a stop.
    std::array<bool, 256> stops{};
    // CR stops every run so that consume() can read CR LF, or a lone CR, as one LF; a run handed
    // on as a stretch of the input could not change it.
    stops['\r'] = true;
    // NUL stops every run because each state either replaces it or, in data and CDATA, sends it
    // out alone.
    stops[0] = true;
    for (const char character : characters) {
        stops[static_cast<unsigned char>(character)] = true;
    }
    return stops;
}

// Data and RCDATA share this table: '&' begins a character reference and '<' a possible tag.
constexpr auto s_dataStops = stopsAt("<&");
constexpr auto s_rawTextStops = stopsAt("<");
// PLAINTEXT has no way out, so its runs end only at CR, NUL or the end of the input.
constexpr auto s_plainTextStops = stopsAt("");
// Escaped and double-escaped script data watch for the '-' of a closing "-->" and the '<' of a
// nested script tag.
constexpr auto s_scriptDataEscapedStops = stopsAt("-<");
constexpr auto s_tagNameStops = stopsAt("\t\n\f />");
constexpr auto s_attributeNameStops = stopsAt("\t\n\f />=");
constexpr auto s_doctypeNameStops = stopsAt("\t\n\f >");
constexpr auto s_doubleQuotedStops = stopsAt("\"&");
constexpr auto s_singleQuotedStops = stopsAt("'&");
// An unquoted value ends at white space or '>'; quotes, '=' and '<' are not stops and stay in the
// value.
constexpr auto s_unquotedStops = stopsAt("\t\n\f &>");
constexpr auto s_bogusCommentStops = stopsAt(">");
// Comments stop at '<' to notice a nested "<!--" and at '-' for a possible end; all other bytes go
// a run at a time.
constexpr auto s_commentStops = stopsAt("<-");
// Only ']' can begin the closing "]]>".
constexpr auto s_cdataStops = stopsAt("]");

// CR never reaches this test from consume(), which reads it as LF.
bool isWhitespace(int character)
{
    return character == '\t' || character == '\n' || character == '\f' || character == ' ';
}

bool isUpper(int character)
{
    return character >= 'A' && character <= 'Z';
}

bool isAlpha(int character)
{
    return isUpper(character) || (character >= 'a' && character <= 'z');
}

bool isDigit(int character)
{
    return character >= '0' && character <= '9';
}

bool isAlphanumeric(int character)
{
    return isAlpha(character) || isDigit(character);
}

// Returns -1 for a byte that is no hex digit. Or-ing 0x20 lowers an ASCII letter, so 'C' (0x43)
// becomes 'c' (0x63) and gives 12; only 'A'..'F' and 'a'..'f' land in the letter range.
int hexDigitValue(int character)
{
    if (isDigit(character)) {
        return character - '0';
    }
    const int lower = character | 0x20;
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Only 32 bits of the library's hash are kept, so that one 64-bit table slot can hold a hash and
// an attribute's index.
uint32_t hashOf(std::string_view name)
{
    return uint32_t(std::hash<std::string_view>{}(name));
}

// Only ASCII letters change; every other byte, UTF-8 ones included, comes back as it is, so names
// are lowered byte by byte with no decoding.
char lowered(int character)
{
    return char(isUpper(character) ? character + ('a' - 'A') : character);
}

// The number of a numeric reference grows no further once it is out of range.
char32_t grownNumber(char32_t number, int base, int digit)
{
    // Once past 0x10FFFF the value is held at 0x110000, so a long run such as "&#99999999999"
    // cannot wrap: the largest product computed, 0x110000 * 16 + 15, still fits in 32 bits.
    return std::min<char32_t>(number * base + digit, 0x110000);
}

} // namespace

// Each text buffer gets the input, since take() hands them positions in it rather than text.
Tokenizer::Tokenizer(std::string_view input)
    : m_input(input)
    , m_characters(input)
    , m_name(input)
    , m_commentData(input)
    , m_attributeName(input)
    , m_attributeValue(input)
{
    // m_text only ever carries runs of characters; next() sets its data before each use.
    m_text.kind = Token::Kind::Character;
}

// Text and the token after it come out in two calls. run() reads until a token other than text is
// emitted, gathering the characters met on the way. If there are any, they go out first as m_text,
// and the held m_current comes back on the following call without further reading. So "ab<p>"
// yields the text "ab", then the start tag p. The reference returned is a member, overwritten by
// later calls.
const Token &Tokenizer::next()
{
    if (m_holdingCurrent) {
        m_holdingCurrent = false;
        return m_current;
    }
    // Cleared only here and not on the held return, since the text token handed out by the
    // previous call still views this buffer.
    m_characters.clear();
    m_emitted = false;
    run();
    m_text.data = m_characters.view();
    // No text came before the token, so it goes out at once and nothing is held.
    if (m_text.data.empty()) {
        return m_current;
    }
    m_holdingCurrent = true;
    return m_text;
}

void Tokenizer::setState(State state)
{
    m_state = state;
}

// The view points at a copy of its own, since a lowered name lives in m_name, which the next tag
// clears.
void Tokenizer::setLastStartTag(std::string_view name)
{
    m_lastStartTagCopy = name;
    m_lastStartTag = m_lastStartTagCopy;
}

void Tokenizer::setCdataAllowed(bool allowed)
{
    m_cdataAllowed = allowed;
}

// Records where this read began, so reconsume() steps back over it, both bytes of a CR LF
// included. At the end of the input the position stays put and both positions match, so reading
// again gives the end once more. Bytes come back as 0 to 255, never sign-extended.
inline int Tokenizer::consume()
{
    m_previousPosition = m_position;
    if (m_position == m_input.size()) {
        return s_endOfInput;
    }
    const unsigned char character = m_input[m_position++];
    if (character == '\r') {
        if (m_position < m_input.size() && m_input[m_position] == '\n') {
            ++m_position;
        }
        return '\n';
    }
    return character;
}

// consume(), with the four whitespace characters that the states treat alike
// read as a space.
inline int Tokenizer::consumeFolded()
{
    const int character = consume();
    return isWhitespace(character) ? ' ' : character;
}

// Only the last consume() can be undone; a second reconsume() with no read between leaves the same
// position.
inline void Tokenizer::reconsume()
{
    m_position = m_previousPosition;
}

inline void Tokenizer::reconsumeIn(State state)
{
    reconsume();
    m_state = state;
}

// Where the run of plain characters from the current position ends: at the
// first of the stops, or at the end of the input.
inline size_t Tokenizer::runEnd(const std::array<bool, 256> &stops) const
{
    const char *data = m_input.data();
    // The position itself does not move; the stop is left for the caller's consume().
    size_t end = m_position;
    while (end < m_input.size() && !stops[static_cast<unsigned char>(data[end])]) {
        ++end;
    }
    return end;
}

// The run goes to the buffer as a stretch of positions and the position moves to the stop, which
// the state then consumes.
inline void Tokenizer::takeRun(const std::array<bool, 256> &stops, TokenText &into)
{
    const size_t end = runEnd(stops);
    into.take(m_position, end);
    m_position = end;
}

// A run of a name's characters, lowered as they are read: most names are
// written in lower case and stay views of the input.
void Tokenizer::takeName(const std::array<bool, 256> &stops, TokenText &into)
{
    // Example: "DIV" holds an upper-case letter, so "div" is appended as a copy; "div" as written
    // is passed on as its stretch of input. The stop character is left unread.
    const char *data = m_input.data();
    size_t end = m_position;
    bool upper = false;
    for (; end < m_input.size() && !stops[static_cast<unsigned char>(data[end])]; ++end) {
        upper |= isUpper(data[end]);
    }
    if (upper) {
        std::string lower(data + m_position, end - m_position);
        std::transform(lower.begin(), lower.end(), lower.begin(), lowered);
        into.append(lower);
    } else {
        into.take(m_position, end);
    }
    m_position = end;
}

// Looks ahead without moving. With ignoringCase only the input is lowered, so word must be given
// in lower case, as "doctype", "public" and "system" are. With fewer bytes left than the word has,
// the answer is false.
bool Tokenizer::startsWith(std::string_view word, bool ignoringCase) const
{
    if (m_input.size() - m_position < word.size()) {
        return false;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        const char character = m_input[m_position + i];
        if ((ignoringCase ? lowered(character) : character) != word[i]) {
            return false;
        }
    }
    return true;
}

// Loops until a whole token sets m_emitted; emit() of text only adds to m_characters, so much text
// may pass through many states in one call.
void Tokenizer::run()
{
    while (!m_emitted) {
        switch (m_state) {
        case State::Data:
            // After the run its stop is consumed: a CR comes back as LF and, like the end of the
            // input, is handed to textCharacter.
            takeRun(s_dataStops, m_characters);
            switch (const int character = consume()) {
            case '&':
                beginCharacterReference();
                break;
            case '<':
                m_state = State::TagOpen;
                // Straight into the tag state without another turn of the loop, as the tag
                // functions below also do.
                tagOpen();
                break;
            case '\0':
                // A NUL in the data state ends the run and goes out alone: the text before it
                // comes first, then a token of exactly one NUL byte.
                emitNul();
                break;
            default:
                textCharacter(character);
            }
            break;
        case State::RCDATA:
            takeRun(s_dataStops, m_characters);
            switch (const int character = consume()) {
            case '&':
                beginCharacterReference();
                break;
            case '<':
                m_state = State::RCDATALessThanSign;
                break;
            default:
                // In RCDATA a NUL reaches textCharacter too, and becomes U+FFFD.
                textCharacter(character);
            }
            break;
        case State::RAWTEXT:
        case State::ScriptData:
            takeRun(s_rawTextStops, m_characters);
            switch (const int character = consume()) {
            case '<':
                // The two states differ only in where '<' leads: script data also looks for "<!".
                m_state = m_state == State::RAWTEXT ? State::RAWTEXTLessThanSign : State::ScriptDataLessThanSign;
                break;
            default:
                textCharacter(character);
            }
            break;
        case State::PLAINTEXT:
            takeRun(s_plainTextStops, m_characters);
            // PLAINTEXT never leaves its state; only the end of the input ends it.
            textCharacter(consume());
            break;
        case State::TagOpen:
            tagOpen();
            break;
        case State::EndTagOpen:
            endTagOpen();
            break;
        case State::TagName:
            tagName();
            break;
        case State::RCDATALessThanSign:
            rawTextLessThanSign(State::RCDATAEndTagOpen, State::RCDATA);
            break;
        case State::RCDATAEndTagOpen:
            rawTextEndTagOpen(State::RCDATAEndTagName, State::RCDATA);
            break;
        case State::RCDATAEndTagName:
            rawTextEndTagName(State::RCDATA);
            break;
        case State::RAWTEXTLessThanSign:
            rawTextLessThanSign(State::RAWTEXTEndTagOpen, State::RAWTEXT);
            break;
        case State::RAWTEXTEndTagOpen:
            rawTextEndTagOpen(State::RAWTEXTEndTagName, State::RAWTEXT);
            break;
        case State::RAWTEXTEndTagName:
            rawTextEndTagName(State::RAWTEXT);
            break;
        case State::ScriptDataLessThanSign:
            // "<!" goes out as text at once; any other character is stepped back over so that
            // rawTextLessThanSign reads it again, making the same choice as RAWTEXT.
            if (consume() == '!') {
                m_state = State::ScriptDataEscapeStart;
                emit("<!");
            } else {
                reconsume();
                rawTextLessThanSign(State::ScriptDataEndTagOpen, State::ScriptData);
            }
            break;
        case State::ScriptDataEndTagOpen:
            rawTextEndTagOpen(State::ScriptDataEndTagName, State::ScriptData);
            break;
        case State::ScriptDataEndTagName:
            rawTextEndTagName(State::ScriptData);
            break;
        case State::ScriptDataEscapeStart:
        case State::ScriptDataEscapeStartDash:
            if (consume() == '-') {
                // "<!-" then "<!--": the second dash enters escaped data already after two dashes,
                // so a "-->" right away, as in "<!-->", leaves it again.
                m_state = m_state == State::ScriptDataEscapeStart ? State::ScriptDataEscapeStartDash : State::ScriptDataEscapedDashDash;
                emit('-');
            } else {
                // Not a dash: what was emitted stays text, and script data reads this character
                // again.
                reconsumeIn(State::ScriptData);
            }
            break;
        case State::ScriptDataEscaped:
            takeRun(s_scriptDataEscapedStops, m_characters);
            // In escaped data, '-' moves to the one-dash state, '>' stays escaped, and '<' is held
            // back until the next character shows whether it starts a tag.
            scriptDataEscapedCharacter(
                State::ScriptDataEscaped, State::ScriptDataEscapedDash, State::ScriptDataEscaped, State::ScriptDataEscapedLessThanSign, false);
            break;
        case State::ScriptDataEscapedDash:
            scriptDataEscapedCharacter(
                State::ScriptDataEscaped, State::ScriptDataEscapedDashDash, State::ScriptDataEscaped, State::ScriptDataEscapedLessThanSign, false);
            break;
        case State::ScriptDataEscapedDashDash:
            // After two dashes a further '-' keeps the state and '>' closes the escape, back to
            // plain script data.
            scriptDataEscapedCharacter(
                State::ScriptDataEscaped, State::ScriptDataEscapedDashDash, State::ScriptData, State::ScriptDataEscapedLessThanSign, false);
            break;
        // The held '<': "</" begins a possible end tag and emits nothing yet. A letter emits the
        // '<' and is read again by the double-escape start, which gathers the name. Anything else
        // makes the '<' text.
        case State::ScriptDataEscapedLessThanSign: {
            const int character = consume();
            if (character == '/') {
                m_temporaryBuffer.clear();
                m_state = State::ScriptDataEscapedEndTagOpen;
            } else if (isAlpha(character)) {
                m_temporaryBuffer.clear();
                emit('<');
                reconsumeIn(State::ScriptDataDoubleEscapeStart);
            } else {
                emit('<');
                reconsumeIn(State::ScriptDataEscaped);
            }
            break;
        }
        case State::ScriptDataEscapedEndTagOpen:
            rawTextEndTagOpen(State::ScriptDataEscapedEndTagName, State::ScriptDataEscaped);
            break;
        case State::ScriptDataEscapedEndTagName:
            rawTextEndTagName(State::ScriptDataEscaped);
            break;
        case State::ScriptDataDoubleEscapeStart:
            // Letters after '<' in escaped data: "<script" followed by white space, '/' or '>'
            // enters double-escaped data, any other name stays escaped.
            scriptDataDoubleEscapeEdge(State::ScriptDataDoubleEscaped, State::ScriptDataEscaped);
            break;
        case State::ScriptDataDoubleEscaped:
            takeRun(s_scriptDataEscapedStops, m_characters);
            // In double-escaped data '<' is emitted as text, since only "</script" can leave it.
            scriptDataEscapedCharacter(State::ScriptDataDoubleEscaped, State::ScriptDataDoubleEscapedDash, State::ScriptDataDoubleEscaped,
                State::ScriptDataDoubleEscapedLessThanSign, true);
            break;
        case State::ScriptDataDoubleEscapedDash:
            scriptDataEscapedCharacter(State::ScriptDataDoubleEscaped, State::ScriptDataDoubleEscapedDashDash, State::ScriptDataDoubleEscaped,
                State::ScriptDataDoubleEscapedLessThanSign, true);
            break;
        case State::ScriptDataDoubleEscapedDashDash:
            scriptDataEscapedCharacter(
                State::ScriptDataDoubleEscaped, State::ScriptDataDoubleEscapedDashDash, State::ScriptData, State::ScriptDataDoubleEscapedLessThanSign, true);
            break;
        case State::ScriptDataDoubleEscapedLessThanSign:
            // The '/' of "</" is text here too; the buffer starts empty to gather the name that
            // may end the double escape.
            if (consume() == '/') {
                m_temporaryBuffer.clear();
                m_state = State::ScriptDataDoubleEscapeEnd;
                emit('/');
            } else {
                reconsumeIn(State::ScriptDataDoubleEscaped);
            }
            break;
        case State::ScriptDataDoubleEscapeEnd:
            // The mirror of the start: "</script" with its end returns to escaped data.
            scriptDataDoubleEscapeEdge(State::ScriptDataEscaped, State::ScriptDataDoubleEscaped);
            break;
        case State::BeforeAttributeName:
            beforeAttributeName();
            break;
        case State::AttributeName:
            attributeName();
            break;
        case State::AfterAttributeName:
            // White space keeps this state and '=' leads to the value; '/', '>' and the end of the
            // input close the tag. Any other character starts a new attribute, which first
            // finishes the one before, and is read again as the new name's first character.
            if (const int character = consumeFolded(); character == '=') {
                m_state = State::BeforeAttributeValue;
            } else if (character != ' ' && !closedTag(character)) {
                startAttribute();
                reconsumeIn(State::AttributeName);
            }
            break;
        case State::BeforeAttributeValue:
            beforeAttributeValue();
            break;
        case State::AttributeValueDoubleQuoted:
            attributeValueQuoted('"');
            break;
        case State::AttributeValueSingleQuoted:
            attributeValueQuoted('\'');
            break;
        case State::AttributeValueUnquoted:
            attributeValueUnquoted();
            break;
        case State::AfterAttributeValueQuoted:
            afterAttributeValueQuoted();
            break;
        case State::SelfClosingStartTag:
            // A '/' not followed by '>' is dropped and the attribute states go on, so "<a/b>"
            // gives a with attribute b and no self-closing flag.
            switch (consume()) {
            case '>':
                m_current.selfClosing = true;
                emitCurrentInData();
                break;
            // The end of the input inside a tag drops the tag: the end-of-file token takes its
            // place.
            case s_endOfInput:
                emitEndOfFile();
                break;
            default:
                reconsumeIn(State::BeforeAttributeName);
            }
            break;
        case State::BogusComment:
            // A bogus comment runs to the first '>'; NUL is replaced, and a CR, read as LF, is
            // appended by the default branch.
            takeRun(s_bogusCommentStops, m_commentData);
            switch (const int character = consume()) {
            case '>':
                emitCurrentInData();
                break;
            case s_endOfInput:
                emitCurrentThenEnd();
                break;
            case '\0':
                m_commentData.append(s_replacementCharacter);
                break;
            default:
                m_commentData.append(char(character));
            }
            break;
        case State::MarkupDeclarationOpen:
            // The position is just past "<!". "--" and "[CDATA[" must match exactly, "doctype" in
            // any case. The last branch consumes nothing, so its bogus comment begins with the
            // character after "<!".
            if (startsWith("--", false)) {
                m_position += 2;
                createComment();
                m_state = State::CommentStart;
            } else if (startsWith("doctype", true)) {
                m_position += 7;
                m_state = State::DOCTYPE;
            } else if (startsWith("[CDATA[", false)) {
                m_position += 7;
                // CDATA is read only where setCdataAllowed allowed it; elsewhere "[CDATA[" becomes
                // the start of a bogus comment that runs to the next '>'.
                if (m_cdataAllowed) {
                    m_state = State::CDATASection;
                } else {
                    createComment("[CDATA[");
                    m_state = State::BogusComment;
                }
            } else {
                createComment();
                m_state = State::BogusComment;
            }
            break;
        case State::CommentStart:
        case State::CommentStartDash:
            // "<!-->" and "<!--->" end here as empty comments. In the start-dash state, a dash
            // that turns out not to end the comment is put back as text before the comment state
            // reads the character again.
            switch (consume()) {
            case '-':
                m_state = m_state == State::CommentStart ? State::CommentStartDash : State::CommentEnd;
                break;
            case '>':
                emitCurrentInData();
                break;
            case s_endOfInput:
                emitCurrentThenEnd();
                break;
            default:
                if (m_state == State::CommentStartDash) {
                    m_commentData.append('-');
                }
                reconsumeIn(State::Comment);
            }
            break;
        case State::Comment:
            // '<' is kept as text and watched for a nested "<!--"; '-' is held back until
            // CommentEndDash knows whether it is text.
            takeRun(s_commentStops, m_commentData);
            switch (const int character = consume()) {
            case '<':
                m_commentData.append('<');
                m_state = State::CommentLessThanSign;
                break;
            case '-':
                m_state = State::CommentEndDash;
                break;
            case '\0':
                m_commentData.append(s_replacementCharacter);
                break;
            case s_endOfInput:
                emitCurrentThenEnd();
                break;
            default:
                m_commentData.append(char(character));
            }
            break;
        case State::CommentLessThanSign:
            // "<<" keeps watching, since the second '<' may itself start "<!--".
            switch (consume()) {
            case '!':
                m_commentData.append('!');
                m_state = State::CommentLessThanSignBang;
                break;
            case '<':
                m_commentData.append('<');
                break;
            default:
                reconsumeIn(State::Comment);
            }
            break;
        case State::CommentLessThanSignBang:
            // "<!" inside a comment, then anything but '-', is plain text and already appended.
            if (consume() == '-') {
                m_state = State::CommentLessThanSignBangDash;
            } else {
                reconsumeIn(State::Comment);
            }
            break;
        case State::CommentLessThanSignBangDash:
            // "<!-" then a non-dash: that '-' was never appended, so CommentEndDash settles it
            // like any single dash.
            if (consume() == '-') {
                m_state = State::CommentLessThanSignBangDashDash;
            } else {
                reconsumeIn(State::CommentEndDash);
            }
            break;
        case State::CommentLessThanSignBangDashDash:
            // consume() and reconsume() leave the position unchanged; what follows "<!--" is read
            // by CommentEnd, which ends the comment on '>' or else makes "--" text.
            consume();
            reconsumeIn(State::CommentEnd); // after "<!--" inside a comment: an
                                            // error, then the same path
            break;
        case State::CommentEndDash:
            // A dash followed by anything but a second dash: the dash was text.
            switch (consume()) {
            case '-':
                m_state = State::CommentEnd;
                break;
            case s_endOfInput:
                emitCurrentThenEnd();
                break;
            default:
                m_commentData.append('-');
                reconsumeIn(State::Comment);
            }
            break;
        case State::CommentEnd:
            // After "--": '>' ends the comment, a third dash adds one '-' to the text and stays
            // ("<!--a--->" gives "a-"), and anything else makes "--" text.
            switch (consume()) {
            case '>':
                emitCurrentInData();
                break;
            case '!':
                m_state = State::CommentEndBang;
                break;
            case '-':
                m_commentData.append('-');
                break;
            case s_endOfInput:
                emitCurrentThenEnd();
                break;
            default:
                m_commentData.append("--");
                reconsumeIn(State::Comment);
            }
            break;
        case State::CommentEndBang:
            // "--!" is text unless '>' follows: "<!--a--!-->" gives the text "a--!", since after
            // "--!-" the state waits for another dash.
            switch (consume()) {
            case '-':
                m_commentData.append("--!");
                m_state = State::CommentEndDash;
                break;
            case '>':
                emitCurrentInData();
                break;
            case s_endOfInput:
                emitCurrentThenEnd();
                break;
            default:
                m_commentData.append("--!");
                reconsumeIn(State::Comment);
            }
            break;
        case State::DOCTYPE:
            // "<!doctype" wants white space before the name; without it the name is still read
            // from this character.
            switch (consumeFolded()) {
            case ' ':
                m_state = State::BeforeDOCTYPEName;
                break;
            case s_endOfInput:
                createDoctype();
                emitDoctypeCutShort();
                break;
            default:
                reconsumeIn(State::BeforeDOCTYPEName);
            }
            break;
        case State::BeforeDOCTYPEName:
            // The doctype is made here, once white space is past, so "<!doctype>" gives a doctype
            // with no name and quirks forced. The name's first character is read again by the name
            // state, where takeName lowers it.
            switch (consumeFolded()) {
            case ' ':
                break;
            case '>':
                createDoctype();
                m_current.forceQuirks = true;
                emitCurrentInData();
                break;
            case s_endOfInput:
                createDoctype();
                emitDoctypeCutShort();
                break;
            default:
                createDoctype();
                m_current.hasName = true;
                reconsumeIn(State::DOCTYPEName);
            }
            break;
        case State::DOCTYPEName:
            takeName(s_doctypeNameStops, m_name);
            // Only NUL reaches the default branch: every other stop is white space (CR included),
            // '>' or the end, handled above.
            switch (const int character = consumeFolded()) {
            case ' ':
                m_state = State::AfterDOCTYPEName;
                break;
            case '>':
                emitCurrentInData();
                break;
            case s_endOfInput:
                emitDoctypeCutShort();
                break;
            default:
                appendToName(m_name, character);
            }
            break;
        case State::AfterDOCTYPEName:
            switch (consumeFolded()) {
            case ' ':
                break;
            case '>':
                emitCurrentInData();
                break;
            case s_endOfInput:
                emitDoctypeCutShort();
                break;
            default:
                // Stepped back so that the keyword test sees this character as the first letter;
                // any other word sends the doctype to the bogus state with quirks forced.
                reconsume();
                if (startsWith("public", true)) {
                    m_position += 6;
                    m_state = State::AfterDOCTYPEPublicKeyword;
                } else if (startsWith("system", true)) {
                    m_position += 6;
                    m_state = State::AfterDOCTYPESystemKeyword;
                } else {
                    m_current.forceQuirks = true;
                    m_state = State::BogusDOCTYPE;
                }
            }
            break;
        case State::AfterDOCTYPEPublicKeyword:
        case State::BeforeDOCTYPEPublicIdentifier:
            // These two states differ only in whether white space came before the identifier, so
            // both share one function; a '>' here means a missing identifier and forces quirks.
            doctypeBeforeIdentifier(State::BeforeDOCTYPEPublicIdentifier, true, m_current.publicId, m_current.hasPublicId,
                State::DOCTYPEPublicIdentifierDoubleQuoted, State::DOCTYPEPublicIdentifierSingleQuoted);
            break;
        case State::DOCTYPEPublicIdentifierDoubleQuoted:
            doctypeIdentifierQuoted('"', m_current.publicId, State::AfterDOCTYPEPublicIdentifier);
            break;
        case State::DOCTYPEPublicIdentifierSingleQuoted:
            doctypeIdentifierQuoted('\'', m_current.publicId, State::AfterDOCTYPEPublicIdentifier);
            break;
        case State::AfterDOCTYPEPublicIdentifier:
        case State::BetweenDOCTYPEPublicAndSystemIdentifiers:
            // After a public identifier a system identifier may follow; a '>' ends the doctype
            // without forcing quirks.
            doctypeBeforeIdentifier(State::BetweenDOCTYPEPublicAndSystemIdentifiers, false, m_current.systemId, m_current.hasSystemId,
                State::DOCTYPESystemIdentifierDoubleQuoted, State::DOCTYPESystemIdentifierSingleQuoted);
            break;
        case State::AfterDOCTYPESystemKeyword:
        case State::BeforeDOCTYPESystemIdentifier:
            doctypeBeforeIdentifier(State::BeforeDOCTYPESystemIdentifier, true, m_current.systemId, m_current.hasSystemId,
                State::DOCTYPESystemIdentifierDoubleQuoted, State::DOCTYPESystemIdentifierSingleQuoted);
            break;
        case State::DOCTYPESystemIdentifierDoubleQuoted:
            doctypeIdentifierQuoted('"', m_current.systemId, State::AfterDOCTYPESystemIdentifier);
            break;
        case State::DOCTYPESystemIdentifierSingleQuoted:
            doctypeIdentifierQuoted('\'', m_current.systemId, State::AfterDOCTYPESystemIdentifier);
            break;
        case State::AfterDOCTYPESystemIdentifier:
            switch (consumeFolded()) {
            case ' ':
                break;
            case '>':
                emitCurrentInData();
                break;
            case s_endOfInput:
                emitDoctypeCutShort();
                break;
            default:
                reconsumeIn(State::BogusDOCTYPE); // an error that leaves the doctype's
                                                  // mode alone
            }
            break;
        case State::BogusDOCTYPE:
            // Everything up to '>' is dropped; at the end of the input the doctype goes out with
            // forceQuirks as it stood.
            switch (consume()) {
            case '>':
                emitCurrentInData();
                break;
            case s_endOfInput:
                emitCurrentThenEnd();
                break;
            default:
                break;
            }
            break;
        case State::CDATASection:
            // Text in a CDATA section goes out as characters. A NUL is sent alone as in the data
            // state, a CR is read as LF, and the end of the input reaches textCharacter.
            takeRun(s_cdataStops, m_characters);
            switch (const int character = consume()) {
            case ']':
                m_state = State::CDATASectionBracket;
                break;
            case '\0':
                emitNul();
                break;
            default:
                textCharacter(character);
            }
            break;
        case State::CDATASectionBracket:
            // One ']' followed by anything else is text, and that character is read again.
            if (consume() == ']') {
                m_state = State::CDATASectionEnd;
            } else {
                emit(']');
                reconsumeIn(State::CDATASection);
            }
            break;
        case State::CDATASectionEnd:
            // After "]]" further brackets are text one at a time: "]]]>" gives "]" and ends the
            // section; '>' ends it with nothing emitted; any other character makes "]]" text.
            switch (consume()) {
            case ']':
                emit(']');
                break;
            case '>':
                m_state = State::Data;
                break;
            default:
                emit("]]");
                reconsumeIn(State::CDATASection);
            }
            break;
        case State::CharacterReference:
            characterReference();
            break;
        case State::NamedCharacterReference:
            namedCharacterReference();
            break;
        case State::AmbiguousAmpersand: {
            const int character = consume();
            // A name that matched no reference passes through a character at a time, into the text
            // or the attribute value; the first character that is neither letter nor digit is read
            // again in the state the reference began in.
            if (!isAlphanumeric(character)) {
                reconsumeIn(m_returnState);
            } else if (isInAttributeValue()) {
                m_attributeValue.append(char(character));
            } else {
                emit(char(character));
            }
            break;
        }
        case State::NumericCharacterReference: {
            // Reset for each numeric reference, since the digit states only ever grow it.
            m_characterReferenceCode = 0;
            const int character = consume();
            if (character == 'x' || character == 'X') {
                // The 'x' is kept as written, so "&#X" with no digit after it is put back as
                // "&#X".
                m_temporaryBuffer += char(character);
                m_state = State::HexadecimalCharacterReferenceStart;
            } else {
                reconsumeIn(State::DecimalCharacterReferenceStart);
            }
            break;
        }
        case State::HexadecimalCharacterReferenceStart:
        case State::DecimalCharacterReferenceStart: {
            const bool hexadecimal = m_state == State::HexadecimalCharacterReferenceStart;
            const int character = consume();
            // The first digit is only checked here; the digit state reads it again and adds it.
            if (hexadecimal ? hexDigitValue(character) >= 0 : isDigit(character)) {
                reconsumeIn(hexadecimal ? State::HexadecimalCharacterReference : State::DecimalCharacterReference);
            } else {
                flushCharacterReference(); // "&#" or "&#x" with no digit stays as
                                           // written
                reconsumeIn(m_returnState);
            }
            break;
        }
        case State::HexadecimalCharacterReference:
        case State::DecimalCharacterReference: {
            const bool hexadecimal = m_state == State::HexadecimalCharacterReference;
            // Example: "&#x41;" reads 4, then 1, giving 0x41; the ';' is consumed and the
            // reference ends. Without a ';', the character that ended the digits is read again
            // after the reference.
            const int character = consume();
            const int digit = hexadecimal ? hexDigitValue(character) : (isDigit(character) ? character - '0' : -1);
            if (digit >= 0) {
                m_characterReferenceCode = grownNumber(m_characterReferenceCode, hexadecimal ? 16 : 10, digit);
            } else if (character == ';') {
                m_state = State::NumericCharacterReferenceEnd;
            } else {
                reconsumeIn(State::NumericCharacterReferenceEnd);
            }
            break;
        }
        case State::NumericCharacterReferenceEnd:
            numericCharacterReferenceEnd();
            break;
        }
    }
}

// The tag states. Each goes straight on to the next state where it knows it,
// so that a plain tag such as <b> or </p> is read in one pass of the loop.
void Tokenizer::tagOpen()
{
    // Only an ASCII letter starts a tag name; a byte of 0x80 or above makes the '<' text.
    const int character = consume();
    if (character == '!') {
        m_state = State::MarkupDeclarationOpen;
    } else if (character == '/') {
        m_state = State::EndTagOpen;
        // Called directly, so "</p>" needs no extra turn of the loop.
        endTagOpen();
    } else if (isAlpha(character)) {
        createTag(Token::Kind::StartTag);
        // The letter is stepped back over so that tagName takes it as the start of the name's run.
        reconsumeIn(State::TagName);
        tagName();
    } else if (character == '?') {
        // "<?" starts a bogus comment whose text begins with the '?' itself, as it is read again
        // there.
        createComment();
        reconsumeIn(State::BogusComment);
    } else {
        // A '<' that opens nothing, as in "a < b", is text. The end of the input after it goes
        // back to Data, which then emits the end.
        emit('<');
        reconsumeIn(State::Data);
    }
}

void Tokenizer::endTagOpen()
{
    const int character = consume();
    if (isAlpha(character)) {
        createTag(Token::Kind::EndTag);
        reconsumeIn(State::TagName);
        tagName();
    } else if (character == '>') {
        m_state = State::Data;
    } else if (character == s_endOfInput) {
        emit("</");
        emitEndOfFile();
    } else {
        // "</" followed by anything but a letter, as in "</3>", becomes a bogus comment holding
        // "3".
        createComment();
        reconsumeIn(State::BogusComment);
    }
}

void Tokenizer::tagName()
{
    // White space goes straight on to the attributes; '/', '>' and the end go to closedTag. Only
    // NUL, replaced, is left to append.
    takeName(s_tagNameStops, m_name);
    if (const int character = consumeFolded(); character == ' ') {
        m_state = State::BeforeAttributeName;
        beforeAttributeName();
    } else if (!closedTag(character)) {
        appendToName(m_name, character);
    }
}

// A character of text that ends no run: NUL, the end of the input, or a CR
// read as LF.
void Tokenizer::textCharacter(int character)
{
    if (character == '\0') {
        emit(s_replacementCharacter);
    } else if (character == s_endOfInput) {
        emitEndOfFile();
    } else {
        emit(char(character));
    }
}

// Names of tags, attributes and doctypes are read in lower case.
void Tokenizer::appendToName(TokenText &name, int character)
{
    // Reached with NUL from the name states and with letters from the raw-text end tag name. A
    // letter written in lower case is passed on as its stretch of input; an upper-case one is
    // appended lowered.
    if (character == '\0') {
        name.append(s_replacementCharacter);
    } else if (m_input[m_previousPosition] == lowered(character)) {
        name.take(m_previousPosition, m_position);
    } else {
        name.append(lowered(character));
    }
}

void Tokenizer::rawTextLessThanSign(State endTagOpen, State text)
{
    // Shared by RCDATA, RAWTEXT and script data. "</" clears the buffer that keeps the letters of
    // a possible end tag as written, in case they turn out to be text.
    if (consume() == '/') {
        m_temporaryBuffer.clear();
        m_state = endTagOpen;
    } else {
        emit('<');
        reconsumeIn(text);
    }
}

void Tokenizer::rawTextEndTagOpen(State endTagName, State text)
{
    if (isAlpha(consume())) {
        // The end tag is made before it is known to close the element; if it does not, its letters
        // go out as text and the token is never emitted.
        createTag(Token::Kind::EndTag);
        reconsumeIn(endTagName);
    } else {
        emit("</");
        reconsumeIn(text);
    }
}

void Tokenizer::rawTextEndTagName(State text)
{
    const int character = consume();
    // With "title" as the last start tag, "</TITLE>" is lowered into the name, matches, and ends
    // the element. "</tit>" does not match at '>', so "</tit" goes out as text from the buffer and
    // the '>' is read again as text.
    if ((isWhitespace(character) || character == '/' || character == '>') && isAppropriateEndTag()) {
        if (character == '>') {
            emitCurrentInData();
        } else {
            m_state = character == '/' ? State::SelfClosingStartTag : State::BeforeAttributeName;
        }
    } else if (isAlpha(character)) {
        appendToName(m_name, character);
        m_temporaryBuffer += char(character);
    } else {
        // Not the end of this element: the text as written.
        emit("</");
        emit(m_temporaryBuffer);
        reconsumeIn(text);
    }
}

// One character of escaped or double-escaped script data, in the state itself
// or after one or two dashes: where each kind of character leads.
void Tokenizer::scriptDataEscapedCharacter(State escaped, State onDash, State onGreaterThan, State lessThanSign, bool lessThanIsText)
{
    // The states differ only in where '-', '>' and '<' lead; NUL and other characters always go
    // back to the plain escaped or double-escaped state, which ends any run of dashes.
    switch (const int character = consume()) {
    case '-':
        m_state = onDash;
        emit('-');
        break;
    case '<':
        m_state = lessThanSign;
        if (lessThanIsText) {
            emit('<');
        }
        break;
    case '>':
        m_state = onGreaterThan;
        emit('>');
        break;
    case '\0':
        m_state = escaped;
        emit(s_replacementCharacter);
        break;
    case s_endOfInput:
        emitEndOfFile();
        break;
    default:
        m_state = escaped;
        emit(char(character));
    }
}

// "<script" opens, and "</script" closes, double-escaped script data once the
// name ends; the name is text either way.
void Tokenizer::scriptDataDoubleEscapeEdge(State whenScript, State otherwise)
{
    // The buffer holds the name lowered, so "<SCRIPT>" counts; the characters are emitted as
    // written, since the name is script text either way.
    const int character = consume();
    if (isWhitespace(character) || character == '/' || character == '>') {
        m_state = m_temporaryBuffer == "script" ? whenScript : otherwise;
        emit(char(character));
    } else if (isAlpha(character)) {
        m_temporaryBuffer += lowered(character);
        emit(char(character));
    } else {
        // Anything else, such as a digit, ends the check without a match; the character is read
        // again in the other state.
        reconsumeIn(otherwise);
    }
}

// The attribute states, chained the same way from a tag's name to the end
// of an attribute's value, never back, so that the chain's depth stays bounded
// however many attributes a tag has.
void Tokenizer::beforeAttributeName()
{
    // White space is skipped here in place, not through the loop.
    int character = consumeFolded();
    while (character == ' ') {
        character = consumeFolded();
    }
    switch (character) {
    case '/':
    case '>':
    case s_endOfInput:
        // '/', '>' and the end are dealt with by the after-name state on the loop's next turn.
        reconsumeIn(State::AfterAttributeName);
        break;
    case '=':
        // A '=' before any name becomes the name's first character: "<a =b>" gives an attribute
        // named "=b".
        startAttribute("=");
        m_state = State::AttributeName;
        attributeName();
        break;
    default:
        startAttribute();
        reconsumeIn(State::AttributeName);
        attributeName();
    }
}

void Tokenizer::attributeName()
{
    // The attribute joins the tag as soon as its name ends, before its value is read;
    // finishAttribute attaches the value later. Only NUL reaches the default branch.
    takeName(s_attributeNameStops, m_attributeName);
    switch (const int character = consumeFolded()) {
    case ' ':
    case '/':
    case '>':
    case s_endOfInput:
        finishAttributeName();
        reconsumeIn(State::AfterAttributeName);
        break;
    case '=':
        finishAttributeName();
        m_state = State::BeforeAttributeValue;
        beforeAttributeValue();
        break;
    default:
        appendToName(m_attributeName, character);
    }
}

void Tokenizer::beforeAttributeValue()
{
    // "<a b=>" emits the tag with b's value empty; the end of the input goes through the unquoted
    // state, which drops the tag.
    int character = consumeFolded();
    while (character == ' ') {
        character = consumeFolded();
    }
    switch (character) {
    case '"':
        m_state = State::AttributeValueDoubleQuoted;
        attributeValueQuoted('"');
        break;
    case '\'':
        m_state = State::AttributeValueSingleQuoted;
        attributeValueQuoted('\'');
        break;
    case '>':
        emitCurrentInData();
        break;
    default:
        // Read again, so the unquoted run begins with this character.
        reconsumeIn(State::AttributeValueUnquoted);
        attributeValueUnquoted();
    }
}

void Tokenizer::attributeValueUnquoted()
{
    // Every stop of this run has its own branch below: white space and CR end the value, '&'
    // starts a reference, '>' ends the tag.
    takeRun(s_unquotedStops, m_attributeValue);
    switch (const int character = consumeFolded()) {
    case ' ':
        m_state = State::BeforeAttributeName;
        break;
    case '&':
        beginCharacterReference();
        break;
    case '>':
        emitCurrentInData();
        break;
    case '\0':
        m_attributeValue.append(s_replacementCharacter);
        break;
    case s_endOfInput:
        emitEndOfFile();
        break;
    default:
        m_attributeValue.append(char(character));
    }
}

void Tokenizer::afterAttributeValueQuoted()
{
    // A character right after the closing quote, as in a="1"b="2", is read again as the start of
    // the next attribute's name.
    if (const int character = consumeFolded(); character == ' ') {
        m_state = State::BeforeAttributeName;
    } else if (!closedTag(character)) {
        reconsumeIn(State::BeforeAttributeName);
    }
}

// After a tag's name or an attribute: "/" leads to the tag's self-closing
// flag, ">" ends the tag, the end of the input drops it. Whether the
// character was one of them.
bool Tokenizer::closedTag(int character)
{
    switch (character) {
    case '/':
        m_state = State::SelfClosingStartTag;
        return true;
    case '>':
        emitCurrentInData();
        return true;
    case s_endOfInput:
        emitEndOfFile();
        return true;
    default:
        return false;
    }
}

void Tokenizer::attributeValueQuoted(char quote)
{
    takeRun(quote == '"' ? s_doubleQuotedStops : s_singleQuotedStops, m_attributeValue);
    const int character = consume();
    if (character == quote) {
        m_state = State::AfterAttributeValueQuoted;
        afterAttributeValueQuoted();
    } else if (character == '&') {
        beginCharacterReference();
    } else if (character == '\0') {
        m_attributeValue.append(s_replacementCharacter);
    } else if (character == s_endOfInput) {
        emitEndOfFile();
    } else {
        // A CR, read as LF, is the only character that reaches this branch; the rest of the value
        // comes in runs.
        m_attributeValue.append(char(character));
    }
}

// Before a public or system identifier, after its keyword or after the public
// identifier: a quote opens the identifier, anything else spoils the doctype.
void Tokenizer::doctypeBeforeIdentifier(
    State onWhitespace, bool closingForcesQuirks, std::string &identifier, bool &hasIdentifier, State doubleQuoted, State singleQuoted)
{
    switch (consumeFolded()) {
    case ' ':
        m_state = onWhitespace;
        break;
    case '"':
    case '\'':
        // The identifier is cleared and marked present on its opening quote, so an empty one, as
        // in PUBLIC "", still counts as given.
        hasIdentifier = true;
        identifier.clear();
        // The switch merges both quotes, so which one opened is read back from the input to pick
        // the closing one.
        m_state = m_input[m_previousPosition] == '"' ? doubleQuoted : singleQuoted;
        break;
    case '>':
        // Quirks are forced only where an identifier was still due; a forcing made earlier is
        // kept.
        m_current.forceQuirks = m_current.forceQuirks || closingForcesQuirks;
        emitCurrentInData();
        break;
    case s_endOfInput:
        emitDoctypeCutShort();
        break;
    default:
        m_current.forceQuirks = true;
        reconsumeIn(State::BogusDOCTYPE);
    }
}

void Tokenizer::doctypeIdentifierQuoted(char quote, std::string &identifier, State after)
{
    // Identifiers are read a character at a time, a CR as LF. A '>' before the closing quote ends
    // the doctype early with quirks forced.
    const int character = consume();
    if (character == quote) {
        m_state = after;
    } else if (character == '\0') {
        identifier += s_replacementCharacter;
    } else if (character == '>') {
        m_current.forceQuirks = true;
        emitCurrentInData();
    } else if (character == s_endOfInput) {
        emitDoctypeCutShort();
    } else {
        identifier += char(character);
    }
}

// A character reference goes back to the state it started in, where its
// characters end up as text or in an attribute value.
void Tokenizer::beginCharacterReference()
{
    // The state is saved so that, after the reference, its text lands where it began;
    // isInAttributeValue reads it to choose between the attribute value and the text.
    m_returnState = m_state;
    m_state = State::CharacterReference;
}

void Tokenizer::characterReference()
{
    // The buffer starts as "&", which is what goes out unchanged when no reference follows, as in
    // "a & b".
    m_temporaryBuffer.assign(1, '&');
    const int character = consume();
    if (isAlphanumeric(character)) {
        // Stepped back so that the lookup sees the name from its first character.
        reconsumeIn(State::NamedCharacterReference);
    } else if (character == '#') {
        m_temporaryBuffer += '#';
        m_state = State::NumericCharacterReference;
    } else {
        flushCharacterReference();
        reconsumeIn(m_returnState);
    }
}

void Tokenizer::namedCharacterReference()
{
    const NamedCharacterReference *reference = longestNamedCharacterReference(m_input.substr(m_position));
    // No match: only the "&" is flushed, and the ambiguous-ampersand state passes the name's
    // characters through.
    if (!reference) {
        flushCharacterReference();
        m_state = State::AmbiguousAmpersand;
        return;
    }
    m_temporaryBuffer += reference->name;
    // The position moves past the matched name only; the next character is looked at but left for
    // the return state.
    m_position += reference->name.size();
    const int following = m_position < m_input.size() ? static_cast<unsigned char>(m_input[m_position]) : s_endOfInput;
    // In an attribute value, "&copy=" and "&copyx" stay as written (old URLs
    // carry such query strings); everywhere else the reference counts.
    const bool keptAsWritten = isInAttributeValue() && reference->name.back() != ';' && (following == '=' || isAlphanumeric(following));
    if (!keptAsWritten) {
        // In text, "&copy=2" gives the reference's replacement followed by "=2"; in
        // href="?a&copy=2" the buffer keeps "&copy" as written.
        m_temporaryBuffer = reference->replacement;
    }
    flushCharacterReference();
    m_state = m_returnState;
}

void Tokenizer::numericCharacterReferenceEnd()
{
    // The buffer, which held "&#" and any 'x', is replaced by the mapped code's character in
    // UTF-8, which goes where the reference stood.
    m_temporaryBuffer.clear();
    appendUtf8(m_temporaryBuffer, numericCharacterReference(m_characterReferenceCode));
    flushCharacterReference();
    m_state = m_returnState;
}

inline void Tokenizer::emit(std::string_view text)
{
    // Text is only gathered here; next() hands it out once a whole token ends the run.
    m_characters.append(text);
}

inline void Tokenizer::emit(char character)
{
    m_characters.append(character);
}

void Tokenizer::emitNul()
{
    m_current.kind = Token::Kind::Character;
    // A view of a string literal, which lasts as long as the program, so it stays valid while the
    // buffers are reused; the kind is set to Character so next() returns it as a token of its own
    // after any text before it.
    m_current.data = std::string_view("\0", 1);
    m_emitted = true;
}

void Tokenizer::emitCurrent()
{
    // Name and data are set from the buffers for every kind; a comment uses data, while tags and
    // doctypes use name.
    m_current.name = m_name.view();
    m_current.data = m_commentData.view();
    if (m_current.kind == Token::Kind::StartTag) {
        // The last attribute's value is attached, and a duplicate dropped, only now, since no
        // later attribute's start did it.
        finishAttribute();
        // A name that is a view of the input stays valid as long as the input, so the view is
        // kept; a lowered one is copied.
        if (m_name.asWritten()) {
            m_lastStartTag = m_current.name;
        } else {
            setLastStartTag(m_current.name);
        }
    } else if (m_current.kind == Token::Kind::EndTag && !m_current.attributes.empty()) {
        // End tags carry no attributes out; those read are discarded here.
        dropAttributes();
    }
    m_emitted = true;
}

void Tokenizer::emitCurrentInData()
{
    m_state = State::Data;
    emitCurrent();
}

// A comment or doctype cut short by the end of the input: it goes out, and the
// data state then meets the end again and emits it.
void Tokenizer::emitCurrentThenEnd()
{
    emitCurrent();
    m_state = State::Data;
}

void Tokenizer::emitEndOfFile()
{
    // m_current is overwritten, which is how a tag still open at the end of the input is dropped.
    m_current.kind = Token::Kind::EndOfFile;
    m_emitted = true;
}

void Tokenizer::emitDoctypeCutShort()
{
    // Every doctype cut short by the end of the input is put in quirks mode.
    m_current.forceQuirks = true;
    emitCurrentThenEnd();
}

void Tokenizer::createTag(Token::Kind kind)
{
    m_current.kind = kind;
    // Resets what the previous tag left: its name, its self-closing flag and its attributes.
    m_name.clear();
    m_current.selfClosing = false;
    dropAttributes();
}

void Tokenizer::createComment(std::string_view data)
{
    m_current.kind = Token::Kind::Comment;
    // The data begins with what the caller gives, such as "[CDATA[" where CDATA is not allowed.
    m_commentData.clear();
    m_commentData.append(data);
}

void Tokenizer::createDoctype()
{
    m_current.kind = Token::Kind::Doctype;
    m_name.clear();
    m_current.publicId.clear();
    m_current.systemId.clear();
    m_current.forceQuirks = false;
    m_current.hasName = false;
    m_current.hasPublicId = false;
    m_current.hasSystemId = false;
}

void Tokenizer::startAttribute(std::string_view name)
{
    // The previous attribute is finished first, so its value and its duplicate check are settled
    // before the next name starts.
    finishAttribute();
    m_attributeName.clear();
    m_attributeName.append(name);
}

// The value read for the last attribute goes to it, unless the attribute is dropped.
void Tokenizer::finishAttribute()
{
    // An empty value leaves the entry's value empty, as add() made it. This also keeps
    // setLastValue, which writes to the last entry, from running for a tag with no attributes,
    // since each new tag clears m_attributeValue.
    if (!m_attributeValue.empty()) {
        m_current.attributes.setLastValue(m_attributeValue.view(), m_attributeValue.asWritten());
        m_attributeValue.clear();
    }
    // Dropped after its value is attached, so dropLast also trims the copies the value added.
    dropDuplicateAttribute();
}

// The name is complete: if an earlier attribute of the tag has it, this one
// is read to its end and then dropped, so that the first one wins.
void Tokenizer::finishAttributeName()
{
    TagAttributes &attributes = m_current.attributes;
    attributes.add(m_attributeName.view(), m_attributeName.asWritten());
    const size_t last = attributes.size() - 1;
    const std::string_view name = attributes[last].name;
    // Up to 16 attributes the earlier names are compared one by one, stopping at the first match.
    if (attributes.size() <= s_linearAttributeCheck) {
        m_droppingAttribute = false;
        for (size_t index = 0; index < last && !m_droppingAttribute; ++index) {
            m_droppingAttribute = attributes[index].name == name;
        }
        return;
    }
    if (m_attributeSlots.size() < 2 * attributes.size()) {
        // Keep the table at most half full: rebuild it twice as large.
        m_attributeSlots.assign(std::bit_ceil(3 * attributes.size()), 0);
        for (uint32_t index = 0; index < last; ++index) {
            const std::string_view earlier = attributes[index].name;
            const uint32_t hash = hashOf(earlier);
            // A slot holds the hash in its upper half and the index plus one in its lower half, so
            // that zero can mark an empty slot.
            m_attributeSlots[attributeSlot(earlier, hash)] = uint64_t(hash) << 32 | (index + 1);
        }
    }
    const uint32_t hash = hashOf(name);
    uint64_t &slot = m_attributeSlots[attributeSlot(name, hash)];
    // A duplicate is never put in the table; as the last entry it is dropped before the next name
    // arrives, so every index in the table stays valid.
    m_droppingAttribute = slot != 0;
    if (!m_droppingAttribute) {
        slot = uint64_t(hash) << 32 | attributes.size();
    }
}

// The slot of the table that holds the attribute with this name, or the empty
// slot where it would go (open addressing, probing the next slot). A slot
// keeps the name's hash, so that most probes need not read the name.
size_t Tokenizer::attributeSlot(std::string_view name, uint32_t hash) const
{
    // The mask needs a power-of-two size, which bit_ceil gives; the loop ends because the table is
    // never more than half full, so an empty slot always comes.
    const size_t mask = m_attributeSlots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint64_t entry = m_attributeSlots[slot];
        // The name itself is compared only when the hashes agree.
        if (entry == 0 || (entry >> 32 == hash && m_current.attributes[uint32_t(entry) - 1].name == name)) {
            return slot;
        }
    }
}

void Tokenizer::dropDuplicateAttribute()
{
    if (m_droppingAttribute) {
        m_current.attributes.dropLast();
        m_droppingAttribute = false;
    }
}

void Tokenizer::dropAttributes()
{
    // The pieces are offsets from this position, which at a tag's creation is just past its name's
    // first letter, so every attribute read after it lies ahead of it.
    m_current.attributes.clear(m_input.data() + m_position); // keeps its memory for the next tags
    m_attributeValue.clear();
    m_attributeSlots.clear(); // keeps its memory; a later rebuild fills only what
                              // that tag needs
    m_droppingAttribute = false;
}

bool Tokenizer::isAppropriateEndTag() const
{
    // With no start tag recorded, no end tag closes raw text, and its characters stay text.
    return !m_lastStartTag.empty() && m_name.view() == m_lastStartTag;
}

bool Tokenizer::isInAttributeValue() const
{
    // m_returnState is set by beginCharacterReference and left as it was afterwards, so this test
    // means something only while a reference is being read, which is where each caller uses it.
    return m_returnState == State::AttributeValueDoubleQuoted || m_returnState == State::AttributeValueSingleQuoted
        || m_returnState == State::AttributeValueUnquoted;
}

// The characters of a reference, or the text that was not one, go where the
// reference stood: into the attribute value or out as text.
void Tokenizer::flushCharacterReference()
{
    // The buffer holds either the reference's replacement or the characters that turned out not to
    // be one, as each caller set it.
    if (isInAttributeValue()) {
        m_attributeValue.append(m_temporaryBuffer);
    } else {
        emit(m_temporaryBuffer);
    }
}

} // namespace folioweld::engine
