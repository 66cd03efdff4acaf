# The skin's pictures as both desktop programs compile them in: IDENTIFIER=FILE[@WxH,...] for
# osv_embed_pictures (ui/shell/embed_pictures.cpp). The three pictures the main window stretches
# come also scaled to the size it shows them at, its imgURL(5), (6) and (7).
set(OSV_SKIN_PICTURES
  kMainBackground=main_background.jpg
  kBanner0=banner0.jpg
  kBanner1=banner1.gif
  kBanner2=banner2.jpg
  kBanner3=banner3.jpg
  kBanner4=banner4.jpg
  kPanelSheet=panel_sheet.jpg@262x223
  kStripBottom=strip_bottom.jpg@430x26
  kStripTop=strip_top.jpg@526x25
  kPanelRunes=panel_runes.jpg
  kWindowIcon=osvedit.ico
  kHandCursor=hand.cur
  kItemEditorBackground=item_editor_background.jpg  # last: drawn only when the item editor opens
)
set(OSV_SKIN_PICTURE_FILES ${OSV_SKIN_PICTURES})
list(TRANSFORM OSV_SKIN_PICTURE_FILES REPLACE "^[^=]*=([^@]*).*$" "${CMAKE_CURRENT_LIST_DIR}/\\1")
