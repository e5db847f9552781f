#pragma once

// What parsing a script produces: the declared script variables, the flat command
// list and one postfix node list per if condition. Only the variables change while
// a script runs, so only they are saved; commands and conditions are rebuilt by
// parsing the script again. Owned by its script object.

#include "QVLib/Serialization.h"
#include "script/CVariable.h"
#include "script/TCommand.h"
#include "script/TNode.h"

#include <vector>

class CParseResults : public qv::ISerializable {
public:
    CParseResults() = default;
    CParseResults(const CParseResults& other) = default;
    CParseResults& operator=(const CParseResults& other) = default;
    ~CParseResults() override = default;

    void Clear();

    using qv::ISerializable::Serialize;
    // u32 count, then one record per variable.
    virtual void Serialize();
    // Reads the count, resizes the variable list to it, then each variable reads its record.
    void Deserialize() override;

    std::vector<CVariable> m_Variables;
    std::vector<TCommand> m_Commands;
    std::vector<std::vector<TNode>> m_Expressions;
};
