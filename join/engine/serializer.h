// The HTML standard's fragment serialization algorithm (innerHTML, outerHTML)
// over the engine's document tree, written as UTF-8.
#pragma once

#include "dom.h"

#include <QByteArray>

#include <cstring>
#include <string_view>
#include <vector>

namespace folioweld::engine {

// Writes to the end of a QByteArray through a pointer, checking its room once
// per write and growing it by doubling; out holds exactly what was written
// again when the writer is done (close(), or its destructor).
class MarkupWriter
{
public:
    explicit MarkupWriter(QByteArray &out);
    ~MarkupWriter() { close(); }
    MarkupWriter(const MarkupWriter &) = delete;
    MarkupWriter &operator=(const MarkupWriter &) = delete;

    void write(char character)
    {
        reserve(1);
        m_data[m_size++] = character;
    }
    void write(const char *text, qsizetype length)
    {
        if (length == 0) {
            return; // an empty comment or text may come with no storage at all
        }
        reserve(length);
        std::memcpy(m_data + m_size, text, std::size_t(length));
        m_size += length;
    }
    void write(std::string_view text) { write(text.data(), qsizetype(text.size())); }
    // The escaping rules: text outside raw-text elements, and attribute values.
    void writeEscapedText(const char *text, qsizetype length);
    void writeEscapedAttributeValue(const char *value, qsizetype length);

    // Bytes written so far, what out held before included.
    qsizetype size() const { return m_size; }
    // Cuts out to what was written.
    void close();

private:
    void reserve(qsizetype length)
    {
        if (length > m_capacity - m_size) {
            grow(length);
        }
    }
    void grow(qsizetype length);
    template<bool Attribute>
    void writeEscaped(const char *text, qsizetype length);

    QByteArray &m_out;
    char *m_data = nullptr;
    qsizetype m_size;
    qsizetype m_capacity = 0;
};

class Serializer
{
public:
    // Appends to out; out is the one string every function of the serializer
    // writes to. With scripting (as the engine parses), <noscript> text is
    // written as it is, like the text of <style> and <script>.
    Serializer(const Document &document, QByteArray &out, bool scripting = true);

    // Markup kept beside the tree: written after the last child of element, as
    // if the fragments were its last children (the result document's body).
    void setAppended(const Node *element, const std::vector<QByteArray> *fragments);

    // Where the fragments belong in the output, once the element is written; -1 before.
    qsizetype appendedOffset() const { return m_appendedOffset; }

    // The markup of node's children (innerHTML); a <template>'s are its contents.
    void serializeChildren(const Node *node);
    // The markup of node itself with its children (outerHTML).
    void serializeNode(const Node *node);

private:
    void walkChildren(const Node *parent);
    bool enter(const Node *node); // true for an element whose children follow
    void leave(const Node *element);
    const Node *firstChildOf(const Node *node) const;
    bool holdsRawText(const Node *element) const;

    void serializeElementStart(const Node *element);
    void serializeAttribute(const ElementAttribute &attribute);
    void serializeElementEnd(const Node *element);
    void serializeText(const Node *text);
    void serializeComment(const Node *comment);
    void serializeDoctype(const Node *doctype);
    void serializeAppended(const Node *element);

    const Document &m_document;
    QByteArray &m_out;
    MarkupWriter *m_writer = nullptr; // while a walk writes
    bool m_scripting;
    int m_templateDepth = 0; // how many template contents the walk is in
    const Node *m_appendedTo = nullptr;
    const std::vector<QByteArray> *m_appended = nullptr;
    qsizetype m_appendedOffset = -1;
};

// The escaping rules, each on its own: text outside raw-text elements, and
// attribute values (which escape the double quote too).
void appendEscapedText(QByteArray &out, const char *text, qsizetype length);
void appendEscapedAttributeValue(QByteArray &out, const char *value, qsizetype length);

} // namespace folioweld::engine
