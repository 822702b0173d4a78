// What a Windows program built without the C run-time's start-up code needs from the
// compiler's side: the name of main as the linker sees it (i686 names carry a leading
// underscore, x86_64 names do not), to call main from the entry point.
#pragma once

#define VORRIN_STRINGIFY_INNER(x) #x
#define VORRIN_STRINGIFY(x) VORRIN_STRINGIFY_INNER(x)
#define VORRIN_ASM_NAME(name) VORRIN_STRINGIFY(__USER_LABEL_PREFIX__) name
