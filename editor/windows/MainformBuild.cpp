// The build buttons of the main window.
#include "Build.h"
#include "KitOutputPane.h"
#include "Mainform.h"

namespace {

build::Tools toolsOf(const TMainForm1 &form)
{
    return {form.CompilerPath, form.LinkerPath, form.DecoderPath, form.DirHedPath};
}

} // namespace

void TMainForm1::ToolButton12Click()
{
    build::run({build::Step::Compile}, toolsOf(*this), *KitOutput);
}

void TMainForm1::ToolButton13Click()
{
    build::run({build::Step::Link}, toolsOf(*this), *KitOutput);
}

void TMainForm1::ToolButton14Click()
{
    build::run({build::Step::Run}, toolsOf(*this), *KitOutput);
}

void TMainForm1::ToolButton15Click()
{
    build::run({build::Step::Compile, build::Step::Link, build::Step::Run}, toolsOf(*this), *KitOutput);
}
