/*
 * Keeps each message once per page, place and text; only errors count toward the limit.
 */
#include "Project.h"

namespace scompiler {

void Project::tell(Diagnostic d, int pass)
{
    if (tooManyErrors() || !toldOnce.emplace(d.page, d.line, d.column, d.message).second)
        return;
    if (!d.warning)
        ++errors;
    told.push_back({std::move(d), pass});
}

} // namespace scompiler
