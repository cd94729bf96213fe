/*
 * Puts HTML and its plain form on the system clipboard in one QMimeData, and reads back only the
 * HTML part.
 */
#include "qtclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace folioweld::platform {

void QtClipboard::setHtml(const QString &html, const QString &plainText)
{
    auto *data = new QMimeData; // the clipboard takes it
    data->setHtml(html);
    data->setText(plainText);
    QGuiApplication::clipboard()->setMimeData(data);
}

QString QtClipboard::html() const
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // No data, or data without HTML, gives an empty string.
    return data && data->hasHtml() ? data->html() : QString();
}

} // namespace folioweld::platform
