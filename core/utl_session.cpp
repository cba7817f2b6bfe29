// Core utilities and policy paths that take an open model description.
#include "utl.h"

#include "ddd_session.h"
#include "dmv_policy.h"

// The pair list of the session's device fonts.
LPWSTR utl_BuildFontSubstTable(ModelSession *session)
{
    return session ? utl_BuildFontSubstTableFromFiles(session->mainFile, session->linkedFile) : nullptr;
}

// The policy file's path of the session's main file.
LPWSTR dmv_GetPolicyFilePath(ModelSession *session)
{
    return session ? dmv_GetPolicyFilePathOfFile(session->mainFile) : nullptr;
}
