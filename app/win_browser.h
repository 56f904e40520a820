// Opening the product's web address: the registered http browser first, the
// shell when that cannot be started.
#pragma once

// Starts the browser registered for http (HKEY_CLASSES_ROOT\http\shell\open\command)
// on `address`. False when there is no such browser, when the address is not a web
// address or the command line would not fit (BuildBrowserCommand), or when the
// process cannot be started.
bool LaunchDefaultBrowser(const char* address);

// The web-site button: LaunchDefaultBrowser, and on failure the shell's "open" with
// a maximised window. An address that is not a web address is opened neither way.
void OpenWebAddress(const char* address);
