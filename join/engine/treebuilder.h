// The HTML standard's tree construction stage: the insertion modes, the stack
// of open elements, the active formatting elements and the fragment parsing
// algorithm, building a Document from the tokenizer's tokens.
#pragma once

#include "dom.h"
#include "formattinglist.h"
#include "openelements.h"
#include "selectedcontent.h"
#include "token.h"
#include "tokenizer.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace folioweld::engine {

// The element a fragment is parsed for, as insertAdjacentHTML() gives it.
struct FragmentContext {
    Namespace ns = Namespace::Html;
    std::string_view localName = "body";
    // The quirks mode of the context element's document.
    QuirksMode quirksMode = QuirksMode::NoQuirks;
};

class TreeBuilder
{
public:
    // Beyond this many open elements, a new element or comment goes into the
    // parent of the node it was meant for, as Chromium does: no page is refused
    // and the tree stays about this deep.
    static constexpr std::size_t s_maximumDepth = 512;

    struct Options {
        // As a browser with scripting enabled: <noscript> holds raw text.
        bool scripting = true;
        // As a browser loading a page: a <template shadowrootmode> becomes a
        // shadow root and leaves the tree. Fragments never do this.
        bool declarativeShadowRoots = true;
    };

    // Parses a whole page of UTF-8 into document (which must be empty). Never fails.
    static void parseDocument(std::string_view html, Document &document, Options options);
    static void parseDocument(std::string_view html, Document &document) { parseDocument(html, document, Options()); }

    // Parses markup as the children of an element described by context. The
    // nodes go into a new fragment node of document, which is returned.
    static Node *parseFragment(std::string_view html, Document &document, const FragmentContext &context, Options options);
    static Node *parseFragment(std::string_view html, Document &document, const FragmentContext &context)
    {
        return parseFragment(html, document, context, Options());
    }

private:
    enum class Mode {
        Initial,
        BeforeHtml,
        BeforeHead,
        InHead,
        InHeadNoscript,
        AfterHead,
        InBody,
        Text,
        InTable,
        InTableText,
        InCaption,
        InColumnGroup,
        InTableBody,
        InRow,
        InCell,
        InTemplate,
        AfterBody,
        InFrameset,
        AfterFrameset,
        AfterAfterBody,
        AfterAfterFrameset,
    };

    // Where a node goes: into parent, before `before` (nullptr: at the end).
    struct InsertionPlace {
        Node *parent = nullptr;
        Node *before = nullptr;
        bool fostered = false; // moved out of a table
    };
    enum class Scope {
        Default,
        ListItem,
        Button,
        Table
    };

    TreeBuilder(std::string_view html, Document &document, Options options);
    static Tokenizer::State initialStateFor(Tag context, bool scripting);
    void run();
    void process(const Token &token);
    void processIn(Mode mode, const Token &token);
    bool usesCurrentMode(const Token &token) const;
    bool inForeignContentProper() const;
    void reprocessCharacters(std::string_view rest);
    void whitespaceThen(const Token &token, void (TreeBuilder::*rest)(const Token &));
    Tag tagOf(const Token &token);

    // One function per insertion mode, and the rules for foreign content.
    void initial(const Token &token);
    void beforeHtml(const Token &token);
    void beforeHead(const Token &token);
    void inHead(const Token &token);
    void inHeadNoscript(const Token &token);
    void afterHead(const Token &token);
    void inBody(const Token &token);
    void text(const Token &token);
    void inTable(const Token &token);
    void inTableText(const Token &token);
    void inCaption(const Token &token);
    void inColumnGroup(const Token &token);
    void inTableBody(const Token &token);
    void inRow(const Token &token);
    void inCell(const Token &token);
    void inTemplate(const Token &token);
    void afterBody(const Token &token);
    void inFrameset(const Token &token);
    void afterFrameset(const Token &token);
    void afterAfterBody(const Token &token);
    void afterAfterFrameset(const Token &token);
    void inForeignContent(const Token &token);

    // The larger groups of rules inside the modes.
    void inBodyCharacters(const Token &token);
    void inBodyStartTag(const Token &token);
    void inBodyEndTag(const Token &token);
    void inBodyOtherEndTag(Tag tag);
    void inBodyListItem(const Token &token, Tag tag);
    void inBodyOptionOrGroup(const Token &token, Tag tag);
    void inBodyEndOfFile(const Token &token);
    void inTableAnythingElse(const Token &token);
    void flushTableText();
    void inColumnGroupAnythingElse(const Token &token);
    void leaveTableBodyAndReprocess(const Token &token);
    void leaveRowAndReprocess(const Token &token);
    void closeCell();
    void insertWhitespaceOf(const Token &token);
    void foreignOtherEndTag(const Token &token);
    void leaveForeignContentAndReprocess(const Token &token);
    static bool isHtmlIntegrationPoint(const Node *element);
    static bool isMathMlTextIntegrationPoint(const Node *element);
    void startTemplate(const Token &token);
    bool startDeclarativeShadowRoot(const Token &token);
    void endTemplate();
    void stopParsing() { m_stopped = true; }

    // Creating and inserting nodes.
    InsertionPlace appropriatePlace(Node *overrideTarget = nullptr) const;
    InsertionPlace limitDepth(InsertionPlace place) const;
    void insertAt(InsertionPlace place, Node *node);
    Node *createElement(const Token &token, Namespace ns, Tag name);
    void insertCreatedElement(Node *element);
    Node *insertElement(const Token &token);
    Node *insertVoidElement(const Token &token);
    Node *insertElementNamed(Tag tag);
    void insertForeignElement(const Token &token, Namespace ns);
    void insertCharacters(std::string_view characters);
    void insertComment(const Token &token, Node *parent = nullptr);
    void genericRawText(const Token &token, Tokenizer::State state);
    void mergeAttributes(Node *element, const Token &token);

    // The stack of open elements.
    Node *currentNode() const { return m_openElements.empty() ? nullptr : m_openElements.back(); }
    Node *adjustedCurrentNode() const;
    static OpenElements::Kind scopeKind(Scope scope);
    void push(Node *element);
    Tag lowerCaseName(const Node *element);
    void pop();
    void closed(Node *element);
    void popUntil(Tag tag);
    void popUntilOneOf(std::initializer_list<Tag> tags);
    void removeFromStack(Node *element);
    void removeFromStackAt(std::size_t index);
    void replaceInStack(std::size_t index, Node *element);
    Node *secondOpen() const;
    bool secondOpenIsBody() const;
    std::size_t stackIndexOf(const Node *element) const;
    bool isOpen(const Node *element) const;
    bool hasOpen(Tag tag) const;
    bool inScope(Tag tag, Scope scope = Scope::Default) const;
    bool inScope(const Node *element) const;
    bool anyInScope(std::initializer_list<Tag> tags, Scope scope) const;
    bool templateOnStack() const { return hasOpen(Tag::Template); }
    void generateImpliedEndTags(Tag except = Tag::KnownCount);
    void generateAllImpliedEndTagsThoroughly();
    void closePElement();
    void closePIfInButtonScope();
    void clearStackBackTo(std::initializer_list<Tag> tags);
    void resetInsertionMode();

    // The list of active formatting elements.
    void reconstructFormatting();
    bool adoptionAgency(Tag subject);

    Tokenizer m_tokenizer;
    Document &m_document;
    Options m_options;
    QuirksMode m_quirksMode = QuirksMode::NoQuirks;
    Mode m_mode = Mode::Initial;
    Mode m_originalMode = Mode::Initial;
    std::vector<Mode> m_templateModes;
    OpenElements m_openElements;
    const Token *m_currentToken = nullptr; // the tokenizer's token being processed ...
    Tag m_currentTag = Tag::KnownCount; // ... and its name id
    FormattingList m_formatting;
    Node *m_head = nullptr;
    Node *m_form = nullptr;
    Node *m_context = nullptr; // the fragment's context element
    bool m_framesetOk = true;
    bool m_fosterParenting = false;
    bool m_skipNextNewline = false;
    bool m_stopped = false;
    bool m_sawSelectedContent = false; // only then do closed options refresh a <selectedcontent>
    SelectedContents m_selectedContents;
    std::string m_pendingTableText;
    // The attribute names of the <html> and the <body> element, which take
    // the attributes of later <html> and <body> tags.
    struct MergedNames {
        const Node *element = nullptr;
        std::unordered_set<std::string_view> names;
    };
    MergedNames m_htmlNames;
    MergedNames m_bodyNames;
};

} // namespace folioweld::engine
