#pragma once

#include "ProjectGenerator.h"

namespace compilerproof {

// A project spoilt a little, as typing spoils a source: a range of bytes
// cut from one page (often through a double-byte character), or one
// character put in where the language gives it a meaning. The same project
// and seed always give the same mutant; it may still be valid.
Project mutateProject(const Project &project, uint32_t seed);

} // namespace compilerproof
