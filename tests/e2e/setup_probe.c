/* What the setup check needs from inside Wine, beside e2e_probe:
 *
 *   setup_probe version FILE         the version resource of FILE as Windows reads it
 *                                    (GetFileVersionInfoA), one item a line:
 *                                      fixed FILEVERSION a.b.c.d PRODUCTVERSION a.b.c.d
 *                                      translation LLLL CCCC      (hex, every entry)
 *                                      NAME<TAB>VALUE             (strings of the first
 *                                                                 translation's block)
 *                                    exits 1 when FILE has no version resource
 *   setup_probe press HANDLE ID      clicks button ID of dialog HANDLE the way the
 *                                    button itself reports a click (WM_COMMAND,
 *                                    BN_CLICKED), whatever window has the focus
 *
 * Texts are printed in the ANSI code page. Handles are decimal. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char* const kStringNames[] = {
    "CompanyName",      "FileDescription", "FileVersion",    "InternalName",
    "LegalCopyright",   "OriginalFilename", "ProductName",   "ProductVersion",
    "Comments",         "LegalTrademarks", "PrivateBuild",   "SpecialBuild",
};

static int PrintVersion(const char* file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
    if (size == 0) {
        fprintf(stderr, "no version resource in %s (error %lu)\n", file, GetLastError());
        return 1;
    }
    unsigned char* data = (unsigned char*)malloc(size);
    if (!data || !GetFileVersionInfoA(file, 0, size, data)) {
        fprintf(stderr, "GetFileVersionInfoA failed (error %lu)\n", GetLastError());
        free(data);
        return 1;
    }

    VS_FIXEDFILEINFO* fixed = NULL;
    UINT length = 0;
    if (VerQueryValueA(data, "\\", (void**)&fixed, &length) && length >= sizeof(*fixed) &&
        fixed->dwSignature == 0xFEEF04BD) {
        printf("fixed FILEVERSION %lu.%lu.%lu.%lu PRODUCTVERSION %lu.%lu.%lu.%lu\n",
               fixed->dwFileVersionMS >> 16, fixed->dwFileVersionMS & 0xFFFF,
               fixed->dwFileVersionLS >> 16, fixed->dwFileVersionLS & 0xFFFF,
               fixed->dwProductVersionMS >> 16, fixed->dwProductVersionMS & 0xFFFF,
               fixed->dwProductVersionLS >> 16, fixed->dwProductVersionLS & 0xFFFF);
    }

    WORD* translations = NULL;
    if (!VerQueryValueA(data, "\\VarFileInfo\\Translation", (void**)&translations, &length) ||
        length < 2 * sizeof(WORD)) {
        free(data);
        return 0;
    }
    for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2) {
        printf("translation %04X %u\n", translations[i], translations[i + 1]);
    }

    for (size_t n = 0; n < sizeof(kStringNames) / sizeof(kStringNames[0]); ++n) {
        char path[96];
        snprintf(path, sizeof(path), "\\StringFileInfo\\%04X%04X\\%s", translations[0],
                 translations[1], kStringNames[n]);
        char* value = NULL;
        if (VerQueryValueA(data, path, (void**)&value, &length) && value) {
            printf("%s\t%s\n", kStringNames[n], value);
        }
    }
    free(data);
    return 0;
}

static int Press(const char* handle_text, const char* id_text) {
    HWND dialog = (HWND)(ULONG_PTR)strtoul(handle_text, NULL, 10);
    const int id = atoi(id_text);
    HWND button = GetDlgItem(dialog, id);
    if (!IsWindow(dialog) || !button) {
        fprintf(stderr, "no button %d in window %s\n", id, handle_text);
        return 1;
    }
    return PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button) ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "version") == 0) return PrintVersion(argv[2]);
    if (argc == 4 && strcmp(argv[1], "press") == 0) return Press(argv[2], argv[3]);
    fprintf(stderr, "usage: setup_probe version FILE | press HANDLE ID\n");
    return 2;
}
