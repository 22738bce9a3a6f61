#pragma once

#include <QList>
#include <QString>

// The editor's own manual, compiled in: HTML pages in Japanese, their order
// for the contents, and a keyword index pointing at places in them.
struct HelpTopic
{
    QString page;    // "settings.html"
    QString title;
};

struct HelpKeyword
{
    QString keyword;
    QString target;  // "settings.html#kit"
};

class HelpManual
{
public:
    // The manual compiled into the editor.
    static const HelpManual &builtIn();
    // A manual from a folder holding contents.txt, keywords.txt and pages.
    static HelpManual load(const QString &folder);

    QString folder() const { return m_folder; }
    QList<HelpTopic> topics() const { return m_topics; }
    // In the order of the index: by keyword, width and letter case aside.
    QList<HelpKeyword> keywords() const { return m_keywords; }

    // The keywords holding the typed text (width and letter case aside),
    // those that start with it first; all of them for an empty text.
    QList<HelpKeyword> matching(const QString &typed) const;
    // The contents page: every topic as a link.
    QString contentsPage() const;
    // The address of a page or page#anchor of the manual.
    QString address(const QString &target) const;

private:
    QString m_folder;
    QList<HelpTopic> m_topics;
    QList<HelpKeyword> m_keywords;
};

// The form a text is compared in: full-width and half-width forms alike
// (ｺﾝﾊﾟｲﾗ and コンパイラ, Ａ and A), letter case aside.
QString searchForm(const QString &text);
