// The error messages: result code -> string-table id -> text, in one place.
//
// VM_RESULT_MESSAGES(ENTRY) expands ENTRY(code, messageId, text) once per code that
// has a message of its own. MessageIdForResult (result_codes.cpp) reads the first
// two columns; the string table (resources/strings.rc) the last two, so the code
// and the texts cannot drift apart. Every other code, the scene set-up failure
// among them, shares the generic message 2100, the first row.
//
// The texts are the string table's, in code page 1252 ("\x92" is the closing
// quote). The resource compiler's preprocessor reads this file too: macros only,
// and each text one literal (it does not join adjacent ones).
#pragma once

#define VM_RESULT_MESSAGES(ENTRY)                                                                        \
    ENTRY(ResultGenericFailure, 2100, "Si e verificato un problema con questo screen saver.")           \
    ENTRY(ResultDirect3DUnavailable, 2101,                                                              \
          "Direct3D 8.0 forse non e stato inizializzato. Installa l\x92ultima versione di DirectX.")    \
    ENTRY(ResultInitFailed, 2102, "Impossibile inizializzare screen saver.")                             \
    ENTRY(ResultDeviceCreationFailed, 2103, "Impossibile creare device Direct3D.")                      \
    ENTRY(ResultNoUsableAdapter, 2104, "Impossibile trovare dispositivi compatibili con Direct3D.")     \
    ENTRY(ResultNoSuitableDeviceType, 2105, "Non sono stati trovati dispositivi Direct3D.")             \
    ENTRY(ResultHardwareLacksFeatures, 2106,                                                            \
          "Questo screen saver richiede funzionalita che non sono disponibili sul tuo hardware.")       \
    ENTRY(ResultDesktopModeLacksFeatures, 2107,                                                         \
          "Questo screen saver richiede funzionalita che non sono disponibili sul tuo hardware con le correnti impostazioni di visualizzazione desktop.") \
    ENTRY(ResultFilesMissing, 2108, "Impossibile caricare file richiesti.")                             \
    ENTRY(ResultDeviceResetFailed, 2109, "Impossibile resettare dispositivo Direct3D.")                 \
    ENTRY(ResultOutOfMemory, 2110, "Non abbastanza memoria.")                                           \
    ENTRY(ResultOutOfVideoMemory, 2111, "Non abbastanza memoria video.")                                \
    ENTRY(ResultPreviewUnavailable, 2112, "Preview non disponibile")
