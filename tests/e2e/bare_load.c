/* Loads each library named on the command line by its bare name, the way a
 * careless program would, and prints where each came from (or "none"). Run from
 * a folder of marker libraries, it shows that the markers work and that the
 * loader does look there first. */
#include <stdio.h>
#include <windows.h>

int main(int argc, char** argv) {
    int i;
    for (i = 1; i < argc; ++i) {
        char path[MAX_PATH] = "none";
        HMODULE module = LoadLibraryA(argv[i]);
        if (module) GetModuleFileNameA(module, path, MAX_PATH);
        printf("%s\t%s\n", argv[i], path);
    }
    return 0;
}
