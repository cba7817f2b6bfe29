// Security identifiers and the process token, over the identity of the system
// root. The token's groups come from the system settings:
//
//   groups   the token's group list, comma-separated entries "SID[:flags]",
//            flags joined by '+' from "enabled" (the default), "disabled" and
//            "denyonly"; for example
//            "S-1-1-0,S-1-5-32-545,S-1-5-32-544:denyonly". When the setting is
//            absent the list is Everyone, BUILTIN\Users and Authenticated Users,
//            all enabled, and BUILTIN\Administrators enabled when "admin" is 1.
//            Whether the user is an administrator follows from these groups
//            for the spooler and the registry too (plt_IsAdministrator, plt/root.h).
//   token_fail   "open": OpenProcessToken fails with ERROR_ACCESS_DENIED;
//                "query": GetTokenInformation fails with ERROR_ACCESS_DENIED.
#pragma once

#include "win_base.h"

#include <cstddef>

typedef void *PSID;

typedef struct _SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
} SID_IDENTIFIER_AUTHORITY, *PSID_IDENTIFIER_AUTHORITY;
static_assert(sizeof(SID_IDENTIFIER_AUTHORITY) == 6);

// A security identifier: revision 1, its sub-authority count (at most 15), the
// 48-bit authority and the sub-authorities.
typedef struct _SID {
    BYTE Revision;
    BYTE SubAuthorityCount;
    SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
    DWORD SubAuthority[1];
} SID;
static_assert(sizeof(SID) == 12);
static_assert(offsetof(SID, SubAuthority) == 8);

#define SID_REVISION 1
#define SID_MAX_SUB_AUTHORITIES 15
#define SECURITY_MAX_SID_SIZE 68

#define SECURITY_NULL_SID_AUTHORITY {{0, 0, 0, 0, 0, 0}}
#define SECURITY_WORLD_SID_AUTHORITY {{0, 0, 0, 0, 0, 1}}
#define SECURITY_NT_AUTHORITY {{0, 0, 0, 0, 0, 5}}

#define SECURITY_WORLD_RID 0x00000000u
#define SECURITY_AUTHENTICATED_USER_RID 0x0000000Bu
#define SECURITY_BUILTIN_DOMAIN_RID 0x00000020u
#define DOMAIN_ALIAS_RID_ADMINS 0x00000220u
#define DOMAIN_ALIAS_RID_USERS 0x00000221u

typedef struct _SID_AND_ATTRIBUTES {
    PSID Sid;
    DWORD Attributes;
} SID_AND_ATTRIBUTES, *PSID_AND_ATTRIBUTES;
static_assert(sizeof(SID_AND_ATTRIBUTES) == 16);

typedef struct _TOKEN_GROUPS {
    DWORD GroupCount;
    SID_AND_ATTRIBUTES Groups[1];
} TOKEN_GROUPS, *PTOKEN_GROUPS;
static_assert(sizeof(TOKEN_GROUPS) == 24);
static_assert(offsetof(TOKEN_GROUPS, Groups) == 8);

typedef struct _TOKEN_USER {
    SID_AND_ATTRIBUTES User;
} TOKEN_USER, *PTOKEN_USER;

// Attributes of a token's groups.
#define SE_GROUP_MANDATORY 0x00000001u
#define SE_GROUP_ENABLED_BY_DEFAULT 0x00000002u
#define SE_GROUP_ENABLED 0x00000004u
#define SE_GROUP_OWNER 0x00000008u
#define SE_GROUP_USE_FOR_DENY_ONLY 0x00000010u

typedef enum _TOKEN_INFORMATION_CLASS {
    TokenUser = 1,
    TokenGroups = 2,
} TOKEN_INFORMATION_CLASS;

#define TOKEN_QUERY 0x0008u
#ifndef STANDARD_RIGHTS_READ
#define STANDARD_RIGHTS_READ 0x00020000L
#endif
#define TOKEN_READ (STANDARD_RIGHTS_READ | TOKEN_QUERY)

#ifndef ERROR_NO_TOKEN
#define ERROR_NO_TOKEN 1008
#endif
#ifndef ERROR_INVALID_SID
#define ERROR_INVALID_SID 1337
#endif

// Opens the current process's token (GetCurrentProcess() only; any other
// handle: ERROR_INVALID_HANDLE); the token needs TOKEN_QUERY for queries.
BOOL WINAPI OpenProcessToken(HANDLE process, DWORD access, PHANDLE token);
// TokenUser or TokenGroups into info; too small (or null): FALSE with
// ERROR_INSUFFICIENT_BUFFER and the size needed in returnLength. Other classes:
// ERROR_INVALID_PARAMETER. The SIDs lie inside info.
BOOL WINAPI GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, LPVOID info, DWORD length,
                                PDWORD returnLength);
// A new SID of count (1-8) sub-authorities; free it with FreeSid.
BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD s0, DWORD s1,
                                     DWORD s2, DWORD s3, DWORD s4, DWORD s5, DWORD s6, DWORD s7, PSID *sid);
// Frees a SID of AllocateAndInitializeSid; answers NULL.
PVOID WINAPI FreeSid(PSID sid);
// TRUE when both SIDs are valid and equal; FALSE with ERROR_SUCCESS when they
// differ, with ERROR_INVALID_SID when either is not valid.
BOOL WINAPI EqualSid(PSID first, PSID second);
BOOL WINAPI IsValidSid(PSID sid);
DWORD WINAPI GetLengthSid(PSID sid);
// Whether sid is an enabled group of the token (null: the process token);
// deny-only and disabled entries do not count.
BOOL WINAPI CheckTokenMembership(HANDLE token, PSID sid, PBOOL isMember);
