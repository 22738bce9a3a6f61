#pragma once

#include <QListWidget>
#include <QString>
#include <QStringList>

// The list of the files of one folder that match a mask: it stays hidden and
// feeds a check list that the user sees. Re-read whenever its folder or mask
// is set, then changed() is emitted.
class FileListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit FileListBox(QWidget *parent = nullptr);

    // "*.mid;*.wav": patterns separated by ";", matched without regard to case.
    void setMask(const QString &mask);
    QString mask() const { return m_mask; }
    // Throws Error when the folder cannot be listed; the list keeps what it held.
    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    QStringList names() const;

signals:
    void changed();

private:
    void reread();

    QString m_mask = QStringLiteral("*");
    QString m_folder;
};

namespace filelist {

// The names of the files in folder that match one of the mask's patterns
// without regard to case, hidden files left out, sorted by name without regard
// to case. Throws Error::cannotListFolder when the folder cannot be read.
QStringList matchingNames(const QString &folder, const QString &mask);

} // namespace filelist
