#pragma once

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The editor of the project's base header DIR.HED. The settings dialog sets
// HedFileName and shows it modally; the fields survive between openings, and
// loading a file replaces only the fields whose block the file holds.
class TVeskHeaderList1 : public QDialog
{
    Q_OBJECT
public:
    explicit TVeskHeaderList1(QWidget *parent = nullptr);

    QString HedFileName;

    QLabel *Label1 = nullptr;                 // "名前"
    QLineEdit *Edit1 = nullptr;               // project name
    QGroupBox *GroupBox1 = nullptr;           // "ｺﾝﾊﾟｲﾗ"
    QLabel *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    QLineEdit *Edit2 = nullptr;               // compiler header
    QLineEdit *Edit3 = nullptr;               // source folder
    QLineEdit *Edit4 = nullptr;               // compiler output folder
    QGroupBox *GroupBox2 = nullptr;           // "ﾘﾝｶ"
    QLabel *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr;
    QLineEdit *Edit5 = nullptr;               // linker header
    QLineEdit *Edit6 = nullptr;               // linker input folder
    QLineEdit *Edit7 = nullptr;               // archive
    QPushButton *Button1 = nullptr;           // "OK"
    QPushButton *Button2 = nullptr;           // "Cancel"
    QPushButton *Button3 = nullptr;           // compiler header "..." (tag 1)
    QPushButton *Button4 = nullptr;           // source folder "..." (tag 1)
    QPushButton *Button5 = nullptr;           // object folder "..." (tag 2)
    QPushButton *Button6 = nullptr;           // linker header "..." (tag 2)
    QPushButton *Button7 = nullptr;           // link input folder "..." (tag 3)
    QPushButton *Button8 = nullptr;           // archive "..."
    QPushButton *Button9 = nullptr;           // "新規ﾍｯﾀﾞ作成"

    // Loads the fields from HedFileName; runs each time the dialog is shown.
    void FormShow();
    void Button1Click();                      // check, write, close
    void Button2Click();                      // close, nothing written
    void Button3Click(QPushButton *sender);   // header file buttons, by tag
    void Button4Click(QPushButton *sender);   // folder buttons, by tag
    void Button8Click();                      // archive file
    void Button9Click();                      // propose new header names

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    QLineEdit *headerFieldOf(int tag) const;
    QLineEdit *folderFieldOf(int tag) const;
    // Where a folder button's chooser opens: the field's folder where it
    // names one, else the desktop, else the home folder.
    QString chooserStart(const QString &field) const;
};
