#include "htmlwordprocessor.h"

#include "app/core/failure.h"
#include "join/engine/htmldecoding.h"
#include "join/engine/htmldocument.h"
#include "join/engine/htmlloader.h"
#include "join/engine/htmlrewriter.h"

#include <QRegularExpression>

#include <limits>

#include <vector>

namespace folioweld::join {
namespace {

const QByteArray s_pageBreak(s_pageBreakMarkup);

// A page as the clipboard and the saved file carry it.
QByteArray pageOf(const QByteArray &styleSheets, const QByteArray &body, bool marked)
{
    QByteArray page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n";
    if (marked) {
        page += "<meta name=ProgId content=Word.Document>\n<meta name=\"Generator\" content=\"Folioweld\">\n";
    }
    // Nothing after the body's end tag: a parser would move it into the body.
    return page + styleSheets + "\n</head>\n<body>" + body + "</body></html>";
}

struct Content {
    QByteArray styleSheets;
    QByteArray body;
};

// The style sheets the body relies on come from the same parse as the body.
Content contentOf(HtmlDocument &document)
{
    HtmlRewriter reader;
    reader.read(document);
    return Content{reader.headStyleSheets(), document.bodyMarkup()};
}

Content contentOfPage(const QByteArray &bytes)
{
    return contentOf(*HtmlDocument::parse(decodeHtmlBytes(bytes).utf8));
}

// The result page grows past the size of any one input page, which the join
// checks before the word processor opens a file.
constexpr qint64 s_anySize = std::numeric_limits<qint64>::max();

using Shared = HtmlWordProcessor::Shared;

class HtmlWordDocument final : public platform::WordDocument
{
public:
    HtmlWordDocument(Shared &shared, Content content)
        : m_shared(shared)
        , m_content(std::move(content))
    {
    }

    void CopyRange() override
    {
        const QByteArray page = pageOf(m_content.styleSheets, m_content.body, false);
        QString plain = QString::fromUtf8(m_content.body);
        plain.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        m_shared.clipboard.setHtml(QString::fromUtf8(page), plain);
    }

    void SaveAs(const platform::SaveAsArguments &arguments) override
    {
        if (arguments.FileFormat != platform::s_wdFormatHTML) {
            throw app::Failure(QStringLiteral("The word processor cannot save %1 in format %2.").arg(arguments.fileName).arg(arguments.FileFormat));
        }
        // The page replaces the file only once it is complete.
        ReplacingFile file(arguments.fileName);
        const QByteArray page = pageOf(m_content.styleSheets, m_content.body, true);
        if (!file.open() || !file.write(page) || !file.commit(m_shared.beforeRename)) {
            throw app::Failure(QStringLiteral("The word processor cannot save %1: %2.").arg(arguments.fileName, file.errorString()));
        }
    }

    void Close() override { }

    void paste(const Content &pasted)
    {
        if (!pasted.styleSheets.isEmpty() && !m_content.styleSheets.contains(pasted.styleSheets)) {
            m_content.styleSheets += pasted.styleSheets;
        }
        m_content.body += pasted.body;
    }

    void insertPageBreak() { m_content.body += s_pageBreak; }

    void deleteBeforeEnd()
    {
        QByteArray &body = m_content.body;
        if (body.endsWith(s_pageBreak)) {
            body.chop(s_pageBreak.size());
        } else if (!body.isEmpty() && !body.endsWith('>') && !body.endsWith(';')) {
            // One character of text: a UTF-8 sequence is taken back whole.
            qsizetype start = body.size() - 1;
            while (start > 0 && (static_cast<unsigned char>(body[start]) & 0xC0) == 0x80) {
                --start;
            }
            body.truncate(start);
        }
    }

private:
    Shared &m_shared;
    Content m_content;
};

class HtmlWordApplication final : public platform::WordApplication, private platform::WordSelection
{
public:
    explicit HtmlWordApplication(Shared &shared)
        : m_shared(shared)
    {
    }

    void setDisplayAlerts(bool) override { } // this word processor never asks anything

    platform::WordDocument &DocumentsOpen(const QString &path) override
    {
        // As the engine loads a page; its failures name the file.
        try {
            return adopt(contentOf(*loadPage(path, nullptr, s_anySize)));
        } catch (const std::bad_alloc &) {
            throw app::Failure(QStringLiteral("The word processor cannot open %1: there is not enough memory.").arg(path));
        }
    }

    platform::WordDocument &DocumentsAdd() override { return adopt(Content{}); }
    platform::WordSelection &Selection() override { return *this; }
    platform::WordDocument &ActiveDocument() override { return active(); }
    void Quit() override { m_documents.clear(); }

private:
    // The selection is the insertion point, which the join keeps at the end.
    void EndKey(int, int) override { }
    void PasteAndFormat(int) override
    {
        const QString html = m_shared.clipboard.html();
        if (html.isEmpty()) {
            throw app::Failure(QStringLiteral("The clipboard holds no formatted text to paste."));
        }
        active().paste(contentOfPage(html.toUtf8()));
    }
    void Paste() override
    {
        const QString html = m_shared.clipboard.html();
        if (!html.isEmpty()) {
            active().paste(contentOfPage(html.toUtf8()));
        }
    }
    void InsertBreak(int type) override
    {
        if (type != platform::s_wdPageBreak) {
            throw app::Failure(QStringLiteral("The word processor knows no break of type %1.").arg(type));
        }
        active().insertPageBreak();
    }
    void TypeBackspace() override { active().deleteBeforeEnd(); }

    HtmlWordDocument &adopt(Content content)
    {
        m_documents.push_back(std::make_unique<HtmlWordDocument>(m_shared, std::move(content)));
        return *m_documents.back();
    }

    HtmlWordDocument &active()
    {
        if (m_documents.empty()) {
            throw app::Failure(QStringLiteral("The word processor has no document open."));
        }
        return *m_documents.back();
    }

    Shared &m_shared;
    std::vector<std::unique_ptr<HtmlWordDocument>> m_documents;
};

} // namespace

std::unique_ptr<platform::WordApplication> HtmlWordProcessor::create()
{
    return std::make_unique<HtmlWordApplication>(m_shared);
}

} // namespace folioweld::join
