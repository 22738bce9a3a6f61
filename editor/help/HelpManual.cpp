/*
 * Loads the manual's contents list and keyword index from two tab-separated text files in a
 * folder, and answers keyword searches over them. Keywords and typed text are both compared in
 * searchForm. load sorts the keywords by that form once, so matching can keep their order as it
 * goes. The compiled-in manual is read from resources on first use and kept for the rest of the
 * run.
 */
#include "HelpManual.h"

#include <QFile>
#include <QUrl>
#include <algorithm>

namespace {

// Lines of "first<TAB>second"; blank lines and lines starting with '#'
// followed by a blank are comments.
QList<std::pair<QString, QString>> readTable(const QString &path)
{
    QList<std::pair<QString, QString>> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Dropping carriage returns makes files with CRLF line ends split the same way as LF ones.
        line.remove(QLatin1Char('\r'));
        if (line.isEmpty() || line.startsWith(QLatin1String("# ")))
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // A line with no tab, or one that starts with a tab, has no first field and is skipped.
        // Only the first tab splits the line, so the second field may hold further tabs.
        if (tab <= 0)
            continue;
        rows.append({line.left(tab), line.mid(tab + 1)});
    }
    return rows;
}

} // namespace

QString searchForm(const QString &text)
{
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

const HelpManual &HelpManual::builtIn()
{
    static const HelpManual manual = [] {
        // The pages live in the editor library's resources; a static library
        // needs them pulled in by name.
        Q_INIT_RESOURCE(help);
        return load(QStringLiteral(":/help"));
    }();
    return manual;
}

HelpManual HelpManual::load(const QString &folder)
{
    HelpManual manual;
    manual.m_folder = folder;
    for (const auto &[page, title] : readTable(folder + QStringLiteral("/contents.txt")))
        manual.m_topics.append({page, title});
    for (const auto &[keyword, target] : readTable(folder + QStringLiteral("/keywords.txt")))
        manual.m_keywords.append({keyword, target});
    // The sort is stable, so keywords whose search forms are equal stay in keywords.txt order.
    std::stable_sort(manual.m_keywords.begin(), manual.m_keywords.end(),
                     [](const HelpKeyword &a, const HelpKeyword &b) {
                         return searchForm(a.keyword) < searchForm(b.keyword);
                     });
    return manual;
}

QList<HelpKeyword> HelpManual::matching(const QString &typed) const
{
    const QString wanted = searchForm(typed.trimmed());
    QList<HelpKeyword> starting, containing;
    for (const HelpKeyword &keyword : m_keywords) {
        const QString form = searchForm(keyword.keyword);
        // An empty typed text makes wanted empty, and every form starts with that, so all keywords
        // land in starting in index order. Typing "ｺﾝ" finds "コンパイラ" here, because both fold to
        // the same form.
        if (form.startsWith(wanted))
            starting.append(keyword);
        else if (form.contains(wanted))
            containing.append(keyword);
    }
    return starting + containing;
}

QString HelpManual::contentsPage() const
{
    QString html = QStringLiteral("<html><head><title>目次</title></head><body><h1>VESK ヘルプ 目次</h1><ul>");
    for (const HelpTopic &topic : m_topics)
        html += QStringLiteral("<li><a href=\"%1\">%2</a></li>")
                    .arg(address(topic.page).toHtmlEscaped(), topic.title.toHtmlEscaped());
    html += QStringLiteral("</ul><p>キーワードで探すときは「キーワード」のタブを使ってください。</p></body></html>");
    return html;
}

QString HelpManual::address(const QString &target) const
{
    QString base = m_folder;
    // For ":/help" and "settings.html#kit" this gives "qrc:/help/settings.html#kit". For a disk
    // folder the target is added after the URL text, so its anchor stays intact.
    if (base.startsWith(QLatin1Char(':')))
        return QStringLiteral("qrc") + base + QLatin1Char('/') + target;
    return QUrl::fromLocalFile(base + QLatin1Char('/')).toString() + target;
}
