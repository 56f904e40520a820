# The prefix's fonts, shared by the scripts and the end-to-end checks. Source it.

# Debian 12's Wine does not load the fonts of fonts-wine from the folder they are
# installed in: without Marlett the caption buttons of its windows read "0 1 r". A copy
# in the prefix's own font folder is loaded.
caption_font_into_prefix() {
  local font=/usr/share/wine/fonts/marlett.ttf fonts=$WINEPREFIX/drive_c/windows/Fonts
  if [ -f "$font" ] && [ -d "$fonts" ] && [ ! -f "$fonts/marlett.ttf" ]; then cp "$font" "$fonts/"; fi
}
