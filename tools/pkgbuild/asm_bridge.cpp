// Adapter from package-source code blocks to the bytecode assembler.
#include "source.h"

namespace pkgbuild {

CodeAssembler Source_DefaultAssembler() { return nullptr; }

}  // namespace pkgbuild
