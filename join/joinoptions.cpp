#include "joinoptions.h"

#include "filelist/filelist.h"
#include "join/engine/htmldocument.h"
#include "join/engine/htmlrewriter.h"
#include "join/engine/linkedstylesheet.h"
#include "join/engine/stylesheetrewrite.h"
#include "join/engine/urlrebase.h"

#include "app/core/failure.h"
#include "app/core/paths.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <vector>

namespace folioweld::join {

namespace {

const QString s_pageClass = QStringLiteral("folioweld-page");
const QString s_pageIdPattern = QStringLiteral("folioweld-page-%1");
const QString s_idPrefixPattern = QStringLiteral("fw%1-");
const QString s_markerPattern = QStringLiteral("<!-- folioweld file %1 of %2: %3 -->");
const QString s_pageBreak = QStringLiteral("break-before: page");
const QString s_tocStart = QStringLiteral("<nav class=\"folioweld-toc\"%1><ol>");
const QString s_tocPageBreak = QStringLiteral(" style=\"break-after: page\"");
const QString s_tocEntry = QStringLiteral("<li><a href=\"#%1\">%2</a></li>");
const QString s_tocEnd = QStringLiteral("</ol></nav>");
const QString s_cannotShape = QStringLiteral("The options could not be applied to %1: %2");
const QString s_headEnd = QStringLiteral("</head>");
const QString s_bodyStart = QStringLiteral("<body>");
const QString s_styleElement = QStringLiteral("<style%1>%2</style>");
const QString s_mediaAttribute = QStringLiteral(" media=\"%1\"");
const QString s_mediaRule = QStringLiteral("@media %1 {%2}");
// The body's bgcolor and text as a rule of no weight before the page's own
// sheets, so that the page's rules for the body still win over them, as they
// win over the attributes.
const QString s_bodyColoursRule = QStringLiteral(":where(%1) {%2 }");
const QString s_backgroundColour = QStringLiteral(" background-color: %1;");
const QString s_textColour = QStringLiteral(" color: %1;");
const QString s_transparent = QStringLiteral("transparent");
const QString s_styleEndTag = QStringLiteral("</style");
// Each page's wrapper holds the page's fixed and absolute parts, so a fixed
// sidebar stays beside its own page instead of covering the whole result.
const QString s_pageContainsItsParts = QStringLiteral("<style>.%1 { transform: translate(0, 0) }</style>");

// A placeholder stands where the rewritten text depends on pages not yet seen
// (is an id used by another page too? is a linked page joined?); finish()
// replaces it. Noncharacters never occur in a page: the few that do are
// replaced before parsing.
constexpr char16_t s_placeholderStart = 0xFDD0;
constexpr char16_t s_placeholderEnd = 0xFDD1;
const QByteArray s_placeholderStartUtf8 = QByteArrayLiteral("\xEF\xB7\x90");
const QByteArray s_replacementCharacterUtf8 = QByteArrayLiteral("\xEF\xBF\xBD");

// The CSS colour of a legacy colour attribute (bgcolor="ffcc00", text="navy"),
// read as browsers read it; a null QString when it gives none.
QString legacyColour(const QString &attribute)
{
    QString value = attribute.trimmed();
    if (value.isEmpty() || value.compare(s_transparent, Qt::CaseInsensitive) == 0) {
        return QString();
    }
    const bool letters = std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 0x80 && c.isLetter(); });
    if (letters && QColor::isValidColorName(value.toLower())) {
        return value.toLower();
    }
    const auto isHex = [](QChar c) { return c.unicode() < 0x80 && std::isxdigit(c.unicode()); };
    if (value.size() == 4 && value[0] == u'#' && std::all_of(value.cbegin() + 1, value.cend(), isHex)) {
        return QStringLiteral("#%1%1%2%2%3%3").arg(value[1]).arg(value[2]).arg(value[3]).toLower();
    }
    value.truncate(128);
    if (value.startsWith(u'#')) {
        value.remove(0, 1);
    }
    for (QChar &c : value) {
        if (!isHex(c)) {
            c = u'0'; // a character outside the BMP is two units here, and "00" in the rule
        }
    }
    while (value.isEmpty() || value.size() % 3 != 0) {
        value += u'0';
    }
    qsizetype length = value.size() / 3;
    QStringList components{value.first(length), value.sliced(length, length), value.sliced(2 * length)};
    if (length > 8) {
        for (QString &component : components) {
            component = component.right(8);
        }
        length = 8;
    }
    while (length > 2 && std::all_of(components.cbegin(), components.cend(), [](const QString &c) { return c.startsWith(u'0'); })) {
        for (QString &component : components) {
            component.remove(0, 1);
        }
        --length;
    }
    return u'#' + (components[0].left(2) + components[1].left(2) + components[2].left(2)).toLower();
}

// A linked sheet's text with no placeholder that finish() could read into it.
QString withoutPlaceholders(QString css)
{
    return css.replace(QChar(s_placeholderStart), QChar(QChar::ReplacementCharacter));
}

// A linked sheet's text made fit for a <style>: nothing in it may end the element.
QString withoutStyleEndTags(QString css)
{
    for (qsizetype end = css.indexOf(s_styleEndTag, 0, Qt::CaseInsensitive); end >= 0; end = css.indexOf(s_styleEndTag, end + 2, Qt::CaseInsensitive)) {
        css.insert(end + 1, u'\\'); // "<\/style": the same in a string, harmless in a comment
    }
    return css;
}

QString styleElement(const QString &media, const QString &css)
{
    return s_styleElement.arg(media.isNull() ? QString() : s_mediaAttribute.arg(escapedAttributeValue(media)), css);
}

QString cleanAbsolutePath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

struct Placeholder {
    enum class Kind {
        IdPrefix,
        PageLink
    };
    Kind kind;
    int position; // of the page it stands in
    QString id; // IdPrefix: the id; PageLink: the percent-decoded fragment
    QString path; // PageLink: the clean absolute path of the linked file
    QString fragment; // PageLink: the fragment as written, without '#'
    QString fallback; // PageLink: the href when the linked file is not joined
    bool samePage = false; // PageLink: to the page itself, which may be joined twice
};

struct PageContent {
    QString body;
    QString title;
    // For kept styles: the body's class, style, lang and dir, which its rules may need.
    QString bodyClass;
    QString bodyStyle;
    QString wrapperAttributes;
};

} // namespace

struct JoinOptions::Private {
    Private(const Chosen &chosen, const QString &outputFolder, const filelist::FileList &inputs)
        : chosen(chosen)
        , outputFolder(outputFolder)
        , inputs(inputs.paths())
        , rebase(outputFolder)
    {
    }

    bool needsTree() const { return chosen.rebaseLinks || chosen.keepStyles || chosen.uniqueIds || chosen.toc; }
    bool wraps() const { return chosen.keepStyles || chosen.uniqueIds || chosen.toc || chosen.pageBreaks; }

    PageContent rewrite(const QString &path, int position, HtmlDocument &page);
    void keepStyles(const QList<PageStyle> &styles, int position, PageRewriting &rewriting);
    void keepLinkedSheet(const PageStyle &link, const QString &scope, PageRewriting &rewriting);
    void keepBodyColours(const QString &scope);
    QString wrapped(const QString &path, int position, int count, const PageContent &content) const;
    QString tableOfContents() const;
    QString expansion(const Placeholder &placeholder) const;
    void appendExpanded(QString &out, QStringView text) const;
    QString prefixOf(int position, const QString &id) const;
    void forgetRun();
    const StyleSheetFolder &styleSheetFolder();

    QString placeholder(Placeholder placeholder)
    {
        placeholders.push_back(std::move(placeholder));
        return QChar(s_placeholderStart) + QString::number(placeholders.size() - 1) + QChar(s_placeholderEnd);
    }

    Chosen chosen;
    QString outputFolder;
    // The list as it stood when the run started: edits made while it runs are for the next run.
    QStringList inputs;
    UrlRebase rebase;
    HtmlRewriter rewriter;
    std::vector<Placeholder> placeholders;
    QHash<QString, int> pagesWithId; // id -> how many joined pages hold it
    QHash<QString, int> firstPositionOf; // clean absolute path -> its first position
    QList<std::pair<int, QString>> entries; // the table of contents: position, title
    QString headStyles;
    QSet<QString> linkedSheets;
    QHash<QString, std::optional<QList<StyleSheetPart>>> sheetsRead; // clean absolute path -> its parts
    std::optional<StyleSheetFolder> sheetFolder; // of this run's list, once a sheet is linked
};

// The rewriting of one page's attributes and style sheets.
class JoinOptions::PageRewriting final : public HtmlRewriting
{
public:
    PageRewriting(JoinOptions::Private &options, int position, const QString &path)
        : m_options(options)
        , m_position(position)
        , m_path(path)
    {
    }

    QString attribute(AttributeRole role, const QString &value) override
    {
        const JoinOptions::Chosen &chosen = m_options.chosen;
        switch (role) {
        case AttributeRole::Url:
            return url(value, false);
        case AttributeRole::Link:
            return url(value, true);
        case AttributeRole::StyleSheet:
            return url(value, false, chosen.keepStyles);
        case AttributeRole::UrlList:
            return chosen.rebaseLinks ? m_options.rebase.rebasedSrcset(value) : QString();
        case AttributeRole::Declarations: {
            if (!chosen.rebaseLinks && !chosen.uniqueIds) {
                return QString();
            }
            const QString rewritten = rewriteDeclarations(value, styleSheetRewrite(QString()));
            return rewritten == value ? QString() : rewritten;
        }
        case AttributeRole::Id:
            if (!chosen.uniqueIds) {
                return QString();
            }
            m_ids.insert(value);
            return idPrefix(value) + value;
        case AttributeRole::IdReferences:
            return chosen.uniqueIds ? idReferences(value) : QString();
        }
        return QString();
    }

    QString styleSheet(const QString &css) override
    {
        if (!m_options.chosen.rebaseLinks && !m_options.chosen.uniqueIds) {
            return QString();
        }
        return rewriteStyleSheet(css, styleSheetRewrite(QString()));
    }

    // A field that takes the focus as the page opens scrolls the joined page
    // to it: with the pages made one, only the first page's field may.
    bool keepsAutofocus() override { return !m_options.chosen.uniqueIds || m_position == 1; }

    // A kept sheet (one with a scope) moves to the result, so its URLs are
    // always rewritten to keep pointing at their files.
    StyleSheetRewrite styleSheetRewrite(const QString &scope)
    {
        StyleSheetRewrite rewrite{scope, {}, {}};
        const bool kept = !scope.isEmpty();
        if (kept || m_options.chosen.rebaseLinks || m_options.chosen.uniqueIds) {
            rewrite.url = [this, kept](const QString &value) { return url(value, false, kept); };
        }
        if (m_options.chosen.uniqueIds) {
            rewrite.idPrefix = [this](const QString &id) { return idPrefix(id); };
        }
        return rewrite;
    }

    // For a linked sheet kept in the result: its URLs are relative to its own
    // file (sheetRebase), except a lone #fragment, which names an id of the page.
    StyleSheetRewrite linkedSheetRewrite(const QString &scope, const UrlRebase &sheetRebase)
    {
        StyleSheetRewrite rewrite = styleSheetRewrite(scope);
        rewrite.url = [this, &sheetRebase](
                          const QString &value) { return UrlRebase::trimmed(value).startsWith(u'#') ? url(value, false) : sheetRebase.rebased(value); };
        return rewrite;
    }

    // Counts the page's ids once its markup is done.
    void countIds()
    {
        for (const QString &id : std::as_const(m_ids)) {
            ++m_options.pagesWithId[id];
        }
    }

private:
    QString idPrefix(const QString &id)
    {
        auto known = m_prefixes.constFind(id);
        if (known != m_prefixes.constEnd()) {
            return *known;
        }
        const QString text = m_options.placeholder({Placeholder::Kind::IdPrefix, m_position, id, {}, {}, {}});
        m_prefixes.insert(id, text);
        return text;
    }

    QString idReferences(const QString &value)
    {
        QStringList ids = splitOnAsciiWhitespace(value);
        for (QString &id : ids) {
            id = idPrefix(id) + id;
        }
        return ids.join(u' ');
    }

    // The new text of a URL: rebased with --rebase-links or when rebase is
    // set, an in-page fragment or link between joined pages with --unique-ids.
    QString url(const QString &value, bool link, bool rebase = false)
    {
        const JoinOptions::Chosen &chosen = m_options.chosen;
        rebase = rebase || chosen.rebaseLinks;
        const QStringView trimmed = UrlRebase::trimmed(value);
        if (trimmed.startsWith(u'#')) {
            const QString fragment = trimmed.sliced(1).toString();
            if (!chosen.uniqueIds || fragment.isEmpty()) {
                return QString();
            }
            return u'#' + idPrefix(QUrl::fromPercentEncoding(fragment.toUtf8())) + fragment;
        }
        const bool leadsToPage = chosen.uniqueIds && link;
        if (!rebase && !leadsToPage) {
            return QString();
        }
        const std::optional<UrlRebase::Target> target = m_options.rebase.resolve(value);
        if (!target) {
            return QString();
        }
        QString rebased = value;
        if (rebase) {
            rebased = target->webUrl.isEmpty() ? m_options.rebase.relativeUrl(target->path) + target->query + target->fragment : target->webUrl;
        }
        if (leadsToPage && target->webUrl.isEmpty() && target->query.isEmpty()) {
            const QString fragment = target->fragment.mid(1);
            return m_options.placeholder({Placeholder::Kind::PageLink, m_position, QUrl::fromPercentEncoding(fragment.toUtf8()), target->path, fragment,
                rebased, target->path == m_path});
        }
        return rebased == value ? QString() : rebased;
    }

    JoinOptions::Private &m_options;
    int m_position;
    QString m_path;
    QSet<QString> m_ids;
    QHash<QString, QString> m_prefixes;
};

PageContent JoinOptions::Private::rewrite(const QString &path, int position, HtmlDocument &page)
{
    rewriter.read(page);
    rewriter.replaceEverywhere(s_placeholderStartUtf8, s_replacementCharacterUtf8);
    rebase.setPage(path, rewriter.baseHref());
    PageRewriting rewriting(*this, position, cleanAbsolutePath(path));
    PageContent content;
    if (chosen.keepStyles) {
        keepBodyColours(u'#' + JoinOptions::pageId(position));
        keepStyles(rewriter.takeStyles(rewriting), position, rewriting);
        for (const char *name : {"lang", "dir"}) {
            const QString value = rewriter.bodyAttribute(name);
            if (!value.isNull()) {
                content.wrapperAttributes += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), escapedAttributeValue(value));
            }
        }
        content.bodyClass = rewriter.bodyAttribute("class").trimmed();
        content.bodyStyle = rewriter.bodyAttribute("style").trimmed();
        const QString rewritten = content.bodyStyle.isEmpty() ? QString() : rewriting.attribute(AttributeRole::Declarations, content.bodyStyle);
        content.bodyStyle = rewritten.isNull() ? content.bodyStyle : rewritten;
    }
    content.body = rewriter.bodyMarkup(rewriting);
    content.title = rewriter.title();
    rewriting.countIds();
    return content;
}

void JoinOptions::Private::keepStyles(const QList<PageStyle> &styles, int position, PageRewriting &rewriting)
{
    const QString scope = u'#' + JoinOptions::pageId(position);
    const StyleSheetRewrite scoped = rewriting.styleSheetRewrite(scope);
    for (const PageStyle &style : styles) {
        if (style.linkMarkup.isEmpty()) {
            headStyles += styleElement(style.media, rewriteStyleSheet(style.css, scoped));
        } else {
            keepLinkedSheet(style, scope, rewriting);
        }
    }
}

// A local sheet that can be read from the inputs' folder is scoped like a
// <style> of the page (each page that links it gets its own copy); any other
// stays a link, once.
void JoinOptions::Private::keepLinkedSheet(const PageStyle &link, const QString &scope, PageRewriting &rewriting)
{
    const std::optional<QString> path = link.href.isNull() ? std::nullopt : localStyleSheetPath(rebase, link.href);
    std::optional<QList<StyleSheetPart>> parts;
    if (path) {
        auto read = sheetsRead.constFind(*path);
        if (read == sheetsRead.constEnd()) { // pages of one site share their sheets: each is read once a run
            read = sheetsRead.insert(*path, readLinkedStyleSheet(*path, styleSheetFolder()));
        }
        parts = *read;
    }
    if (!parts) {
        if (!linkedSheets.contains(link.linkMarkup)) {
            linkedSheets.insert(link.linkMarkup);
            headStyles += link.linkMarkup;
        }
        return;
    }
    UrlRebase sheetRebase(outputFolder);
    for (const StyleSheetPart &part : *parts) {
        sheetRebase.setPage(part.path, QString());
        QString css = rewriteStyleSheet(withoutPlaceholders(part.css), rewriting.linkedSheetRewrite(scope, sheetRebase));
        for (auto media = part.media.crbegin(); media != part.media.crend(); ++media) {
            css = s_mediaRule.arg(*media, css);
        }
        headStyles += styleElement(link.media, withoutStyleEndTags(css));
    }
}

void JoinOptions::Private::keepBodyColours(const QString &scope)
{
    const QString background = legacyColour(rewriter.bodyAttribute("bgcolor"));
    const QString text = legacyColour(rewriter.bodyAttribute("text"));
    QString declarations;
    if (!background.isNull()) {
        declarations += s_backgroundColour.arg(background);
    }
    if (!text.isNull()) {
        declarations += s_textColour.arg(text);
    }
    if (!declarations.isEmpty()) {
        headStyles += styleElement(QString(), s_bodyColoursRule.arg(scope, declarations));
    }
}

QString JoinOptions::Private::wrapped(const QString &path, int position, int count, const PageContent &content) const
{
    QString out;
    if (chosen.markers) {
        out += JoinOptions::markerComment(path, position, count);
    }
    if (!wraps()) {
        return out + content.body;
    }
    QString classes = s_pageClass;
    QString style;
    if (chosen.pageBreaks && position > 1) {
        style = s_pageBreak;
    }
    if (!content.bodyClass.isEmpty()) {
        classes += u' ' + content.bodyClass;
    }
    if (!content.bodyStyle.isEmpty()) {
        style = style.isEmpty() ? content.bodyStyle : style + QStringLiteral("; ") + content.bodyStyle;
    }
    out += QStringLiteral("<div class=\"%1\" id=\"%2\"").arg(escapedAttributeValue(classes), JoinOptions::pageId(position));
    out += content.wrapperAttributes;
    if (!style.isEmpty()) {
        out += QStringLiteral(" style=\"%1\"").arg(escapedAttributeValue(style));
    }
    return out + u'>' + content.body + QStringLiteral("</div>");
}

QString JoinOptions::Private::tableOfContents() const
{
    QString toc = s_tocStart.arg(chosen.pageBreaks ? s_tocPageBreak : QString());
    for (const auto &[position, title] : entries) {
        toc += s_tocEntry.arg(JoinOptions::pageId(position), escapedText(title));
    }
    return toc + s_tocEnd;
}

QString JoinOptions::Private::prefixOf(int position, const QString &id) const
{
    return pagesWithId.value(id) > 1 ? s_idPrefixPattern.arg(position) : QString();
}

QString JoinOptions::Private::expansion(const Placeholder &placeholder) const
{
    if (placeholder.kind == Placeholder::Kind::IdPrefix) {
        return prefixOf(placeholder.position, placeholder.id);
    }
    const int target = placeholder.samePage ? placeholder.position : firstPositionOf.value(placeholder.path);
    if (target == 0) {
        return escapedAttributeValue(placeholder.fallback);
    }
    if (placeholder.fragment.isEmpty()) {
        return u'#' + JoinOptions::pageId(target);
    }
    return u'#' + prefixOf(target, placeholder.id) + escapedAttributeValue(placeholder.fragment);
}

void JoinOptions::Private::appendExpanded(QString &out, QStringView text) const
{
    qsizetype done = 0;
    for (qsizetype start = text.indexOf(QChar(s_placeholderStart)); start >= 0; start = text.indexOf(QChar(s_placeholderStart), done)) {
        const qsizetype end = text.indexOf(QChar(s_placeholderEnd), start);
        bool number = false;
        const qsizetype index = end < 0 ? -1 : text.mid(start + 1, end - start - 1).toLongLong(&number);
        out += text.mid(done, start - done);
        if (!number || index < 0 || index >= qsizetype(placeholders.size())) {
            out += text[start];
            done = start + 1;
            continue;
        }
        out += expansion(placeholders[size_t(index)]);
        done = end + 1;
    }
    out += text.mid(done);
}

const StyleSheetFolder &JoinOptions::Private::styleSheetFolder()
{
    if (!sheetFolder) {
        sheetFolder.emplace(inputs);
    }
    return *sheetFolder;
}

void JoinOptions::Private::forgetRun()
{
    placeholders.clear();
    pagesWithId.clear();
    firstPositionOf.clear();
    entries.clear();
    headStyles.clear();
    linkedSheets.clear();
    sheetsRead.clear();
    sheetFolder.reset();
}

const std::array<JoinOptions::Option, 6> &JoinOptions::options()
{
    static const std::array<Option, 6> s_options{{
        {"rebase-links", &Chosen::rebaseLinks, "Keep Links and Pictures Working",
            "Rewrite relative URLs (src, href, srcset, poster, data, action, background, CSS url()) so that they point from the output folder to the "
            "same files."},
        {"keep-styles", &Chosen::keepStyles, "Keep Each Page's Styles",
            "Keep each file's style sheets (<style>, and the local files of <link rel=\"stylesheet\">), scoped to that file's content; "
            "sheets on the web stay links."},
        {"unique-ids", &Chosen::uniqueIds, "Unique Ids and Links Between Pages",
            "Give ids used by more than one file a prefix per file (fw2-...), and turn links between the joined files into links inside the page."},
        {"toc", &Chosen::toc, "Table of Contents", "Put a list of the joined files (titles, else file names) with links to each at the top."},
        {"page-breaks", &Chosen::pageBreaks, "Page Breaks When Printed", "Start each file on a new page when printed."},
        {"markers", &Chosen::markers, "Mark Where Each File Begins", "Put a comment naming each file where its content begins."},
    }};
    return s_options;
}

QString JoinOptions::Chosen::toSetting() const
{
    QStringList names;
    for (const Option &option : options()) {
        if (this->*option.chosen) {
            names.append(QLatin1String(option.name));
        }
    }
    return names.join(u' ');
}

JoinOptions::Chosen JoinOptions::Chosen::fromSetting(const QString &setting)
{
    const QStringList names = setting.split(u' ', Qt::SkipEmptyParts);
    Chosen chosen;
    for (const Option &option : options()) {
        chosen.*option.chosen = names.contains(QLatin1String(option.name));
    }
    return chosen;
}

QString JoinOptions::pageId(int position)
{
    return s_pageIdPattern.arg(position);
}

QString JoinOptions::markerComment(const QString &path, int position, int count)
{
    QString name;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] == u'%') {
            name += QStringLiteral("%25");
        } else if (path[i] == u'-' && i > 0 && path[i - 1] == u'-') {
            name += QStringLiteral("%2D");
        } else {
            name += path[i];
        }
    }
    return s_markerPattern.arg(position).arg(count).arg(name);
}

JoinOptions::JoinOptions(const Chosen &chosen, const QString &outputFolder, const filelist::FileList &inputs)
    : d(std::make_unique<Private>(chosen, outputFolder, inputs))
{
}

JoinOptions::~JoinOptions() = default;

QString JoinOptions::pageMarkup(const QString &path, int position, int count, HtmlDocument &page)
{
    PageContent content;
    if (d->needsTree()) {
        try {
            content = d->rewrite(path, position, page);
        } catch (const app::Failure &failure) {
            throw app::Failure(s_cannotShape.arg(path, failure.description()));
        }
    } else {
        content.body = page.body().InnerHTML();
    }
    d->firstPositionOf.insert(cleanAbsolutePath(path), d->firstPositionOf.value(cleanAbsolutePath(path), position));
    d->entries.append({position, content.title.isEmpty() ? app::FileNameOfPath(path) : content.title});
    return d->wrapped(path, position, count, content);
}

QString JoinOptions::finish(QString html)
{
    if (d->chosen.keepStyles) {
        d->headStyles.prepend(s_pageContainsItsParts.arg(s_pageClass));
    }
    const QString toc = d->chosen.toc ? d->tableOfContents() : QString();
    const qsizetype headEnd = html.indexOf(s_headEnd);
    const qsizetype bodyStart = headEnd < 0 ? -1 : html.indexOf(s_bodyStart, headEnd);
    if (d->placeholders.empty()) { // no copy of the whole page: inserting into it grows it in place
        if (bodyStart >= 0) {
            html.insert(bodyStart + s_bodyStart.size(), toc);
            html.insert(headEnd, d->headStyles);
        }
        d->forgetRun();
        return html;
    }
    QString out;
    if (bodyStart < 0) {
        d->appendExpanded(out, html);
    } else {
        out.reserve(html.size() + d->headStyles.size() + toc.size());
        const qsizetype contentStart = bodyStart + s_bodyStart.size();
        d->appendExpanded(out, QStringView(html).first(headEnd));
        d->appendExpanded(out, d->headStyles);
        d->appendExpanded(out, QStringView(html).mid(headEnd, contentStart - headEnd));
        out += toc;
        d->appendExpanded(out, QStringView(html).mid(contentStart));
    }
    d->forgetRun();
    return out;
}

} // namespace folioweld::join
