// libFuzzer target for a property of parser and serializer together: a page's
// body markup, parsed again as a body fragment (as the join appends it) and
// serialized, gives markup that the same round trip leaves unchanged. The first
// round may change the markup (a tree built from tag soup need not survive
// serialization, as in a browser); a tree the parser built from serialized
// markup must, unless it holds a <plaintext> or a <pre>, <textarea> or
// <listing> whose text begins with a newline. Built and run by fuzz/run_fuzz.sh.
#include "parsing.h"

#include <QRegularExpression>
#include <QString>

#include <cstdio>

using namespace folioweld::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = QString::fromUtf8(inputText(data, size)).toUtf8();
    Document document;
    TreeBuilder::parseDocument(std::string_view(text.constData(), std::size_t(text.size())), document);
    const Node *body = bodyOf(document);
    if (!body || !body->isHtml(Tag::Body)) {
        return 0; // a frameset page has no body markup to append
    }
    const QByteArray markup = innerMarkup(document, body);
    if (markup.contains("<plaintext")) {
        return 0; // its text runs to the end, over the end tag the serializer writes: no round trip can keep it
    }
    static const QRegularExpression leadingNewline(QStringLiteral("<(pre|textarea|listing)[^>]*>\n"));
    if (leadingNewline.match(QString::fromUtf8(markup)).hasMatch()) {
        return 0; // as Chromium, the serializer writes no extra newline there, so each round drops one
    }
    const QByteArray once = bodyFragmentMarkup(std::string_view(markup.constData(), std::size_t(markup.size())), document.quirksMode);
    const QByteArray twice = bodyFragmentMarkup(std::string_view(once.constData(), std::size_t(once.size())), document.quirksMode);
    if (once != twice) {
        std::fprintf(stderr, "body markup:\n%s\nparsed once:\n%s\nparsed twice:\n%s\n", markup.constData(), once.constData(), twice.constData());
        std::abort();
    }
    return 0;
}
