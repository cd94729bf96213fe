// The relative URLs of a joined page, which pointed from the page's own folder,
// turned into URLs that point to the same files from the output folder.
#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace folioweld::join {

class UrlRebase
{
public:
    // outputFolder: the folder joined.html is written to (relative to the
    // working folder, or absolute).
    explicit UrlRebase(const QString &outputFolder);

    // The page whose URLs follow: its file path and the href of its <base>
    // element (empty without one). A base that names a web address makes the
    // page's relative URLs absolute web addresses.
    void setPage(const QString &pagePath, const QString &baseHref);

    // The URL without the ASCII white space around it, which browsers drop.
    static QStringView trimmed(QStringView url);

    // True for a relative-path reference ("img/a.png", "../b.html#x"): no
    // scheme (http:, data:, mailto:), and not starting with '/', '\', '#' or '?'.
    static bool isRelativeReference(QStringView url);

    // Where a relative-path reference of the page points.
    struct Target {
        QString path; // the clean absolute file path; empty for a web address
        QString query; // with its '?', or empty
        QString fragment; // with its '#', or empty
        QString webUrl; // the absolute address, when the page's base is a web address
    };
    std::optional<Target> resolve(QStringView url) const;

    // The URL as the output folder sees it, or a null QString when it stays as
    // written (not a relative-path reference, or the same text).
    QString rebased(QStringView url) const;
    // A srcset list ("a.png 1x, b.png 2x") with each URL rebased, or a null QString.
    QString rebasedSrcset(QStringView srcset) const;

    // The output folder's relative path to a clean absolute file path, as URL text.
    QString relativeUrl(const QString &absolutePath) const;

private:
    QStringList m_outputParts;
    QString m_pageFolder; // clean and absolute
    std::optional<QUrl> m_webBase;
};

} // namespace folioweld::join
