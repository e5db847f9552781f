/*
 * Allocates three tests and registers them in the order they will run; Free must be called to
 * delete them, as the destructor does not.
 */
#include "QVLib/CQVLibSuite.h"

#include "QVLib/UnitTests.h"

namespace qv {

CQVLibSuite::CQVLibSuite(std::wostream* stream) : CSuite("QVLib", stream)
{
    AddTest(new CModuleTestFiles("Files", stream));
    AddTest(new CModuleTestStrings("Strings", stream));
    AddTest(new CModuleTestDate("Date", stream));
}

} // namespace qv
