// The HTML standard's tokenizer: the input stream's preprocessing, every
// tokenization state and character references, over one page of UTF-8.
#pragma once

#include "token.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace folioweld::engine {

// Text the tokenizer builds from its input, piece by piece: a view of the
// input while each piece is the input's next bytes, a copy of its own from the
// first piece that is not (a CR read as LF, a resolved character reference,
// a lowered letter). Plain text thus reaches the tree builder uncopied.
class TokenText
{
public:
    explicit TokenText(std::string_view input)
        : m_input(input)
    {
    }

    bool empty() const { return m_copied ? m_copy.empty() : m_begin == m_end; }
    // Whether view() is a view of the input.
    bool asWritten() const { return !m_copied; }
    std::string_view view() const { return m_copied ? std::string_view(m_copy) : std::string_view(m_input.data() + m_begin, m_end - m_begin); }
    void clear()
    {
        m_begin = m_end = 0;
        m_copied = false;
        m_copy.clear(); // keeps its memory for the next token
    }

    // The input's characters from begin to end, as written.
    void take(std::size_t begin, std::size_t end)
    {
        if (begin == end) {
            return;
        }
        if (!m_copied && (m_begin == m_end || m_end == begin)) {
            m_begin = m_begin == m_end ? begin : m_begin;
            m_end = end;
            return;
        }
        append(m_input.substr(begin, end - begin));
    }
    // Characters of the tokenizer's own; the view holds while the input goes
    // on with the same bytes.
    void append(std::string_view text)
    {
        if (text.empty()) {
            return;
        }
        if (!m_copied) {
            if (m_begin != m_end && m_input.substr(m_end, text.size()) == text) {
                m_end += text.size();
                return;
            }
            m_copy.assign(view());
            m_copied = true;
        }
        m_copy += text;
    }
    void append(char character) { append(std::string_view(&character, 1)); }

private:
    std::string_view m_input;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_copied = false;
    std::string m_copy;
};

class Tokenizer
{
public:
    // Every state of the standard, in the standard's order.
    enum class State {
        Data,
        RCDATA,
        RAWTEXT,
        ScriptData,
        PLAINTEXT,
        TagOpen,
        EndTagOpen,
        TagName,
        RCDATALessThanSign,
        RCDATAEndTagOpen,
        RCDATAEndTagName,
        RAWTEXTLessThanSign,
        RAWTEXTEndTagOpen,
        RAWTEXTEndTagName,
        ScriptDataLessThanSign,
        ScriptDataEndTagOpen,
        ScriptDataEndTagName,
        ScriptDataEscapeStart,
        ScriptDataEscapeStartDash,
        ScriptDataEscaped,
        ScriptDataEscapedDash,
        ScriptDataEscapedDashDash,
        ScriptDataEscapedLessThanSign,
        ScriptDataEscapedEndTagOpen,
        ScriptDataEscapedEndTagName,
        ScriptDataDoubleEscapeStart,
        ScriptDataDoubleEscaped,
        ScriptDataDoubleEscapedDash,
        ScriptDataDoubleEscapedDashDash,
        ScriptDataDoubleEscapedLessThanSign,
        ScriptDataDoubleEscapeEnd,
        BeforeAttributeName,
        AttributeName,
        AfterAttributeName,
        BeforeAttributeValue,
        AttributeValueDoubleQuoted,
        AttributeValueSingleQuoted,
        AttributeValueUnquoted,
        AfterAttributeValueQuoted,
        SelfClosingStartTag,
        BogusComment,
        MarkupDeclarationOpen,
        CommentStart,
        CommentStartDash,
        Comment,
        CommentLessThanSign,
        CommentLessThanSignBang,
        CommentLessThanSignBangDash,
        CommentLessThanSignBangDashDash,
        CommentEndDash,
        CommentEnd,
        CommentEndBang,
        DOCTYPE,
        BeforeDOCTYPEName,
        DOCTYPEName,
        AfterDOCTYPEName,
        AfterDOCTYPEPublicKeyword,
        BeforeDOCTYPEPublicIdentifier,
        DOCTYPEPublicIdentifierDoubleQuoted,
        DOCTYPEPublicIdentifierSingleQuoted,
        AfterDOCTYPEPublicIdentifier,
        BetweenDOCTYPEPublicAndSystemIdentifiers,
        AfterDOCTYPESystemKeyword,
        BeforeDOCTYPESystemIdentifier,
        DOCTYPESystemIdentifierDoubleQuoted,
        DOCTYPESystemIdentifierSingleQuoted,
        AfterDOCTYPESystemIdentifier,
        BogusDOCTYPE,
        CDATASection,
        CDATASectionBracket,
        CDATASectionEnd,
        CharacterReference,
        NamedCharacterReference,
        AmbiguousAmpersand,
        NumericCharacterReference,
        HexadecimalCharacterReferenceStart,
        DecimalCharacterReferenceStart,
        HexadecimalCharacterReference,
        DecimalCharacterReference,
        NumericCharacterReferenceEnd,
    };

    // input: the whole page as valid UTF-8 (the decoder guarantees it); it
    // must outlive the tokenizer. CR and CR LF are read as LF.
    explicit Tokenizer(std::string_view input);

    // The next token. The reference stays valid until the next call, which
    // reuses its buffers. After the end: EndOfFile, again and again.
    const Token &next();

    // Called by the tree builder between tokens: a start tag of <textarea>,
    // <style>, <script>, <plaintext>, ... switches the state, and so does the
    // fragment parsing algorithm before the first token.
    void setState(State state);
    // The name that makes an end tag "appropriate" in RCDATA, RAWTEXT and
    // script data. Each emitted start tag sets it too.
    void setLastStartTag(std::string_view name);
    // Whether "<![CDATA[" opens a CDATA section: the adjusted current node is
    // an element outside the HTML namespace. Set before each next().
    void setCdataAllowed(bool allowed);

private:
    static constexpr int s_endOfInput = -1;

    // Reading the input: one character a call (a byte; CR LF and CR come as
    // LF), the last one can be put back, and runs of plain text are taken at once.
    int consume();
    int consumeFolded();
    void reconsume();
    size_t runEnd(const std::array<bool, 256> &stops) const;
    void takeRun(const std::array<bool, 256> &stops, TokenText &into);
    void takeName(const std::array<bool, 256> &stops, TokenText &into);
    bool startsWith(std::string_view word, bool ignoringCase) const;

    // The state machine, each state reading what it needs, until a token
    // other than characters is out.
    void run();

    void tagOpen();
    void endTagOpen();
    void tagName();
    void beforeAttributeName();
    void attributeName();
    void beforeAttributeValue();
    void attributeValueUnquoted();
    void afterAttributeValueQuoted();
    bool closedTag(int character);
    // The states that share their shape with others.
    void textCharacter(int character);
    void appendToName(TokenText &name, int character);
    void rawTextLessThanSign(State endTagOpen, State text);
    void rawTextEndTagOpen(State endTagName, State text);
    void rawTextEndTagName(State text);
    void scriptDataEscapedCharacter(State escaped, State onDash, State onGreaterThan, State lessThanSign, bool lessThanIsText);
    void scriptDataDoubleEscapeEdge(State whenScript, State otherwise);
    void attributeValueQuoted(char quote);
    void doctypeBeforeIdentifier(
        State onWhitespace, bool closingForcesQuirks, std::string &identifier, bool &hasIdentifier, State doubleQuoted, State singleQuoted);
    void doctypeIdentifierQuoted(char quote, std::string &identifier, State after);
    void beginCharacterReference();
    void characterReference();
    void namedCharacterReference();
    void numericCharacterReferenceEnd();

    // Building and emitting tokens.
    void emit(std::string_view text);
    void emit(char character);
    void emitNul();
    void emitCurrent();
    void emitCurrentInData();
    void emitCurrentThenEnd();
    void emitEndOfFile();
    void emitDoctypeCutShort();
    void createTag(Token::Kind kind);
    void createComment(std::string_view data = {});
    void createDoctype();
    void startAttribute(std::string_view name = {});
    void finishAttributeName();
    void finishAttribute();
    size_t attributeSlot(std::string_view name, uint32_t hash) const;
    void dropDuplicateAttribute();
    void dropAttributes();
    void reconsumeIn(State state);
    bool isAppropriateEndTag() const;
    bool isInAttributeValue() const;
    void flushCharacterReference();

    std::string_view m_input;
    size_t m_position = 0;
    size_t m_previousPosition = 0;
    State m_state = State::Data;
    State m_returnState = State::Data;
    Token m_text; // the run of characters before the token in m_current
    Token m_current; // the tag, comment or doctype being built; a NUL; the end
    // What the tokens' views show: m_text's characters, m_current's name and
    // comment text, and the attribute being read.
    TokenText m_characters;
    TokenText m_name;
    TokenText m_commentData;
    TokenText m_attributeName;
    TokenText m_attributeValue;
    bool m_emitted = false;
    bool m_holdingCurrent = false; // m_text went out first, m_current goes next
    bool m_cdataAllowed = false;
    bool m_droppingAttribute = false; // the last attribute repeats an earlier name
    // The last start tag's name: a view of the input, or of the copy beside it.
    std::string_view m_lastStartTag;
    std::string m_lastStartTagCopy;
    std::string m_temporaryBuffer;
    char32_t m_characterReferenceCode = 0;
    // A tag with many attributes: a hash table of their names for the
    // duplicate check, each slot 0 (empty) or the name's hash in the high
    // half and the attribute's index + 1 in the low half.
    std::vector<uint64_t> m_attributeSlots;
};

} // namespace folioweld::engine
