// Completion while typing: the view menu's switch and what the documents
// are offered of the project.
#include "Childform.h"
#include "Error.h"
#include "HeaderFile.h"
#include "Hedsource.h"
#include "Mainform.h"
#include "ProjectNames.h"
#include "ScenarioEditor.h"
#include "Seam.h"
#include "SettingsFile.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace {

// The pages of the compiler header that the base header names, read when
// completion asks (after "&#" or "%#"). The project's functions come from the
// documents themselves.
class CompilerHeaderPages : public ProjectNames
{
public:
    explicit CompilerHeaderPages(const EditorSettings &settings) : m_settings(settings) {}

    QStringList functionNames() const override { return {}; }
    std::optional<QStringList> functionParameters(const QString &) const override { return std::nullopt; }

    QStringList pageNames() const override
    {
        // A list that cannot be read offers nothing: typing is no place for
        // an error box.
        try {
            const QString &base = m_settings.DirHedPath;
            if (base.isEmpty() || !QFileInfo::exists(base))
                return {};
            const std::optional<QString> compilerHeader =
                header::parseBaseHeader(header::readLines(base)).compilerHeader;
            if (!compilerHeader || !QFileInfo::exists(*compilerHeader))
                return {};
            return sourcelist::entriesOf(header::readLines(*compilerHeader));
        } catch (const Error &) {
            return {};
        }
    }

private:
    const EditorSettings &m_settings;
};

} // namespace

void TMainForm1::buildCompletion()
{
    m_projectNames = std::make_shared<CompilerHeaderPages>(*this);
    CompletionView = new QAction(QStringLiteral("入力補完(&I)"), this);
    CompletionView->setCheckable(true);
    CompletionView->setChecked(CodeCompletion);
    connect(CompletionView, &QAction::triggered, this, ui::handler(this, &TMainForm1::CompletionViewClick));
    Menu4->insertAction(Menu4->actions().value(Menu4->actions().indexOf(ColouringView) + 1), CompletionView);
}

void TMainForm1::CompletionViewClick()
{
    CodeCompletion = CompletionView->isChecked();
    for (TChildForm1 *document : documents())
        document->editor()->setCompletion(CodeCompletion);
    SettingsFile(SettingsFolder).writeBool(QStringLiteral("VESK"), QStringLiteral("Completion"), CodeCompletion);
}

void TMainForm1::setProjectNames(std::shared_ptr<const ProjectNames> names)
{
    m_projectNames = std::move(names);
    for (TChildForm1 *document : documents())
        document->editor()->setProjectNames(m_projectNames);
}
