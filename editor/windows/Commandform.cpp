/*
 * Builds the command insertion dialog and turns its inputs into one command text. The constructor
 * lays out ten fixed parameter groups and three buttons once. prepare shows the first paramCount
 * groups for a command, showPrepared resets the inputs through FormShow and runs the dialog
 * modally, and the insert button assembles the text from the shown groups. Spin box edits are
 * copied into ParamValues as decimal text as they happen, so for a constant the insert button
 * reads ParamValues, not the spin boxes.
 */
#include "Commandform.h"

#include "CommandText.h"
#include "ElidedGroupBox.h"
#include "Seam.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <algorithm>
#include <limits>

namespace {

const QString StoredCaption = QStringLiteral("コマンドエクスプローラー");

// Groups 1 to 5 form the left column, 6 to 10 the right one.
QRect groupGeometry(int index)
{
    const int column = index / 5;
    const int line = index % 5;
    return {column * 208, line * 40, 201, 41};
}

struct ButtonPlace
{
    const char *name;
    const char *caption;
    int x;
};

constexpr ButtonPlace ButtonPlaces[] = {
    {"BitBtn1", "挿入", 176},
    {"BitBtn2", "ｷｬﾝｾﾙ", 256},
    {"BitBtn3", "ﾍﾙﾌﾟ(&H)", 336},
};

} // namespace

TCSpinEdit::TCSpinEdit(int tag, QWidget *parent)
    : QSpinBox(parent), Tag(tag)
{
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setSingleStep(1);
    setToolTip(QStringLiteral("規定値入力用"));
}

int TCSpinEdit::textValue() const
{
    bool ok = false;
    // Reads the raw text rather than value(), so a half-typed entry such as "-" or an empty field
    // yields 0 instead of the last accepted number.
    const int value = lineEdit()->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

void TCSpinEdit::fixup(QString &input) const
{
    input = QStringLiteral("0");
}

QString TCSpinEdit::textFromValue(int value) const
{
    return QString::number(value);
}

TCommandForm1::TCommandForm1(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CommandForm1"));
    setWindowTitle(StoredCaption);
    setFixedSize(411, 239);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    // chainTabOrder links the groups' widgets, so every group must exist before it runs;
    // ParamValues starts as "0" so insertion has a value even for a spin box never touched.
    for (int i = 0; i < GroupCount; ++i)
        buildGroup(i);
    buildButtons();
    chainTabOrder();
    ParamValues.fill(QStringLiteral("0"));
}

void TCommandForm1::buildGroup(int index)
{
    const QString k = QString::number(index + 1);
    auto *group = new ElidedGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox") + k);
    group->setGeometry(groupGeometry(index));

    auto *constant = new QRadioButton(group);
    constant->setObjectName(QStringLiteral("RadioButton") + QString::number(2 * index + 1));
    constant->setGeometry(8, 16, 14, 17);
    constant->setAccessibleName(QStringLiteral("規定値"));
    // Both radio buttons have the group box as parent, so Qt's auto-exclusivity lets only one of
    // the pair be checked; a new group starts on the constant.
    constant->setChecked(true);

    auto *spin = new TCSpinEdit(index + 1, group);
    spin->setObjectName(QStringLiteral("CSpinEdit") + k);
    spin->setGeometry(24, 16, 65, 22);
    // The spin box announces its own changes (stepped or set); its text field
    // announces what is typed, including text that is no number yet.
    const auto change = [this, spin] { ui::guarded([&] { CSpinEditChange(spin); }); };
    connect(spin, &QSpinBox::textChanged, this, change);
    // One change may arrive through both connections; CSpinEditChange writes the same value each
    // time, so the repeat is harmless.
    connect(spin->editor(), &QLineEdit::textChanged, this, change);

    auto *text = new QRadioButton(group);
    text->setObjectName(QStringLiteral("RadioButton") + QString::number(2 * index + 2));
    text->setAccessibleName(QStringLiteral("変数、文字列"));
    text->setGeometry(96, 16, 14, 17);

    auto *edit = new QLineEdit(group);
    edit->setObjectName(QStringLiteral("Edit") + k);
    edit->setGeometry(112, 16, 81, 21);
    edit->setToolTip(QStringLiteral("変数、文字列入力用"));
    edit->setMaxLength(std::numeric_limits<int>::max());

    GroupBoxes[index] = group;
    ConstantButtons[index] = constant;
    CSpinEdits[index] = spin;
    TextButtons[index] = text;
    Edits[index] = edit;
}

void TCommandForm1::buildButtons()
{
    std::array<QPushButton *, 3> buttons{};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const ButtonPlace &place = ButtonPlaces[i];
        buttons[i] = new QPushButton(QString::fromUtf8(place.caption), this);
        buttons[i]->setObjectName(QLatin1String(place.name));
        buttons[i]->setGeometry(place.x, 208, 73, 25);
    }
    BitBtn1 = buttons[0];
    BitBtn2 = buttons[1];
    BitBtn3 = buttons[2];
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, ui::handler(this, &TCommandForm1::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // The help button has no topic attached.
}

void TCommandForm1::chainTabOrder()
{
    QWidget *previous = nullptr;
    auto chain = [&previous](QWidget *next) {
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    };
    // Tab runs through each group's constant, spin box, text choice and field in group order, then
    // the three buttons; widgets of hidden groups cannot take focus and are passed over.
    for (int i = 0; i < GroupCount; ++i) {
        chain(ConstantButtons[i]);
        chain(CSpinEdits[i]);
        chain(TextButtons[i]);
        chain(Edits[i]);
    }
    chain(BitBtn1);
    chain(BitBtn2);
    chain(BitBtn3);
}

void TCommandForm1::hideGroups()
{
    for (QGroupBox *group : GroupBoxes)
        group->hide();
}

void TCommandForm1::prepare(const QString &mnemonic,
                            const std::array<QString, GroupCount> &descriptions, int paramCount,
                            bool insertNewline)
{
    hideGroups();
    m_mnemonic = mnemonic;
    // Counts outside 0 to 10 are clamped: 12 shows all ten groups, -1 shows none.
    m_paramCount = std::clamp(paramCount, 0, GroupCount);
    m_insertNewline = insertNewline;
    for (int i = 0; i < m_paramCount; ++i) {
        GroupBoxes[i]->setTitle(descriptions[i]);
        // A caption longer than the group's title line shows whole here.
        GroupBoxes[i]->setToolTip(descriptions[i]);
        GroupBoxes[i]->show();
    }
    setWindowTitle(StoredCaption + u'(' + mnemonic + u')');
}

int TCommandForm1::showPrepared()
{
    // The reset comes before the modal run so the dialog opens with zeros, empty fields and no
    // command text left from an earlier showing.
    FormShow();
    return ui::seam().showModal(*this);
}

void TCommandForm1::FormShow()
{
    m_commandText.clear();
    ParamValues.fill(QStringLiteral("0"));
    for (QLineEdit *edit : Edits)
        edit->clear();
    for (TCSpinEdit *spin : CSpinEdits)
        spin->setValue(0);
    // Each group keeps the constant or text choice last made in it.
}

void TCommandForm1::CSpinEditChange(TCSpinEdit *edit)
{
    // Tag k writes item k-1; typing "-" in spin edit 3, for example, stores "0" in ParamValues[2].
    ParamValues[static_cast<std::size_t>(edit->Tag - 1)] = QString::number(edit->textValue());
}

void TCommandForm1::BitBtn1Click()
{
    QStringList values;
    // Only the shown groups count, each giving its stored constant or the raw field text; with two
    // groups, a constant 5 and the text A, values becomes {"5", "A"}.
    for (int i = 0; i < m_paramCount; ++i)
        values << (ConstantButtons[i]->isChecked() ? ParamValues[i] : Edits[i]->text());
    m_commandText = assembleCommandText(m_mnemonic, values, m_insertNewline);
    accept();
}
