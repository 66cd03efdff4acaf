#!/bin/bash
# Draws every skin picture of the editor, its icon and its hand cursor from nothing.
#
#   resources/make_resources.sh      (from any folder; overwrites the files beside it)
#
# Needs ImageMagick 6 `convert`, python3 and the font "AR PL UMing CN" (fonts-arphic-uming).
# Reruns give byte-identical files: the noise has a fixed seed and runs on one thread, and
# no metadata is written.
#
# A stretched picture is drawn at the size the window shows it and then resized to its file
# size, so the window's stretch brings it back; coordinates below are window pixels.
set -euo pipefail
cd "$(dirname "$0")"

export MAGICK_THREAD_LIMIT=1   # seeded noise is only repeatable on one thread
FONT=AR-PL-UMing-CN
convert -list font | grep -q "Font: $FONT\$" || { echo "font $FONT missing (fonts-arphic-uming)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Palette: the window colours 192,64,0 and 128,0,0, the control colour 255,192,128.
PANEL_TOP='#cf5c1e'; PANEL_BOT='#a33d0a'
HI='#ffd9b0'; HI2='#f09a5c'; SH='#4a1400'; SH2='#7e2c06'
WELL="'rgba(255,214,168,0.50)'"; WELL_TL='#7a2a04'; WELL_TL2='#b85826'; WELL_BR='#ffe2c0'; WELL_BR2='#eea878'
JPEG=(-strip -sampling-factor 1x1 -quality 92)

# --- drawing helpers: append MVG to $D in window coordinates, shifted by OX,OY; ---
# --- rectangles are x0 y0 x1 y1 with the right and bottom edge excluded.        ---
D=''; OX=0; OY=0
box()  { D+="fill $5 rectangle $(($1-OX)),$(($2-OY)) $(($3-1-OX)),$(($4-1-OY)) "; }
edge() { # one-pixel ring: top and left in $5, bottom and right in $6
  box "$1" "$2" "$3" $(($2+1)) "$5"; box "$1" "$2" $(($1+1)) "$4" "$5"
  box "$1" $(($4-1)) "$3" "$4" "$6"; box $(($3-1)) "$2" "$3" "$4" "$6"
}
raised() { edge "$1" "$2" "$3" "$4" "$HI" "$SH"; edge $(($1+1)) $(($2+1)) $(($3-1)) $(($4-1)) "$HI2" "$SH2"; }
well() {   # soft sunken frame behind a group of controls
  box $(($1+2)) $(($2+2)) $(($3-2)) $(($4-2)) "$WELL"
  edge "$1" "$2" "$3" "$4" "$WELL_TL" "$WELL_BR"
  edge $(($1+1)) $(($2+1)) $(($3-1)) $(($4-1)) "$WELL_TL2" "$WELL_BR2"
}
ornament() { # etched rule with diamond ends, y is its centre row
  local x0=$1 x1=$2 y=$3
  box $((x0+4)) $((y-1)) $((x1-4)) "$y" "$SH2"; box $((x0+4)) "$y" $((x1-4)) $((y+1)) "$HI2"
  D+="fill '#ffd08a' polygon $((x0-OX)),$((y-OY)) $((x0+3-OX)),$((y-3-OY)) $((x0+6-OX)),$((y-OY)) $((x0+3-OX)),$((y+3-OY)) "
  D+="polygon $((x1-OX)),$((y-OY)) $((x1-3-OX)),$((y-3-OY)) $((x1-6-OX)),$((y-OY)) $((x1-3-OX)),$((y+3-OY)) "
}

# base W H TOP BOTTOM SEED OUT: vertical gradient with a fine grain and a soft mottle
base() {
  convert -size "$1x$2" "gradient:$3-$4" \
    \( -size "$1x$2" xc:gray50 -seed "$5" -attenuate 0.35 +noise Gaussian -blur 0x0.4 \) \
    -compose SoftLight -composite \
    \( -size "$1x$2" -seed "$(($5+1))" plasma:gray38-gray62 -blur 0x5 -colorspace gray \) \
    -compose SoftLight -composite "$6"
}

# paint BASE OUT [W H]: draws $D crisply over BASE, optionally resizes to the file size
paint() {
  local args=("$1" +antialias -stroke none -draw "$D" -antialias)
  [ $# -gt 2 ] && args+=(-filter Triangle -resize "$3x$4!")
  convert "${args[@]}" "$2"
  D=''
}

# ---------------- main window ----------------

# imgURL(7), top strip (3,3)-(529,28): a title bar behind white bold text, two small buttons
OX=3; OY=3
convert -size 526x25 gradient:'#a81e04'-'#560000' \
  \( -size 526x25 xc:gray50 -seed 71 -attenuate 0.25 +noise Gaussian \) -compose SoftLight -composite \
  "$tmp/top.png"
edge 3 3 529 28 '#ff9a5a' '#2a0000'
edge 4 4 528 27 '#d2501c' '#3e0000'
box 5 5 527 6 "'rgba(255,190,130,0.35)'"
box 5 25 527 26 '#d88a3c'
for x in 487 511; do                # behind the blue "_" and "X"
  box "$x" 6 $((x+17)) 25 "'rgba(255,200,140,0.92)'"
  edge "$x" 6 $((x+17)) 25 '#fff0dc' '#5a1800'
  edge $((x+1)) 7 $((x+16)) 24 '#ffe0b8' '#c87840'
done
paint "$tmp/top.png" "$tmp/top_d.png" 523 25
convert "$tmp/top_d.png" "${JPEG[@]}" strip_top.jpg

# imgURL(6), bottom strip (3,264)-(433,290): status bar with the save list, name, money, save button
OX=3; OY=264
base 430 26 "$PANEL_TOP" "$PANEL_BOT" 61 "$tmp/bottom.png"
raised 3 264 433 290
well 6 266 121 289          # save file list 9,267 109x20
well 124 266 385 289        # captions and the name and money boxes
box 265 269 266 286 '#c07040'; box 266 269 267 286 '#ffe2c0'   # between name and money
box 391 267 430 288 '#8a0c00'   # dark plate behind the yellow "保存"
edge 390 266 431 289 '#ff9a5a' '#300000'
edge 391 267 430 288 '#c0401c' '#500400'
box 392 268 429 270 "'rgba(255,170,120,0.30)'"
paint "$tmp/bottom.png" "$tmp/bottom_d.png" 523 25
convert "$tmp/bottom_d.png" "${JPEG[@]}" strip_bottom.jpg

# imgURL(5), character sheet panel (90,33)-(352,256)
OX=90; OY=33
base 262 223 "$PANEL_TOP" "$PANEL_BOT" 51 "$tmp/sheet.png"
raised 90 33 352 256
ornament 96 346 40
well 97 45 347 72           # roster selector, level, experience
well 104 74 347 153         # life, skill and the six attributes
# magic pairs and armour share one frame; its lower right corner is left to the link plate
D+="fill $WELL polygon $((106-OX)),$((156-OY)) $((345-OX)),$((156-OY)) $((345-OX)),$((214-OY)) $((250-OX)),$((214-OY)) $((250-OX)),$((242-OY)) $((106-OX)),$((242-OY)) "
box 104 154 347 155 "$WELL_TL"; box 104 154 105 245 "$WELL_TL"
box 105 155 346 156 "$WELL_TL2"; box 105 155 106 244 "$WELL_TL2"
box 104 244 253 245 "$WELL_BR"; box 105 243 252 244 "$WELL_BR2"
box 252 216 253 245 "$WELL_BR"; box 251 215 252 244 "$WELL_BR2"
box 252 216 347 217 "$WELL_BR"; box 251 215 346 216 "$WELL_BR2"
box 346 154 347 217 "$WELL_BR"; box 345 155 346 216 "$WELL_BR2"
# light plate behind the two blue links "修改论坛" and "物品编辑器"
box 258 219 347 254 "'rgba(255,232,200,0.80)'"
edge 257 218 348 255 '#fff4e4' '#6a2000'
paint "$tmp/sheet.png" "$tmp/sheet_d.png" 262 233
convert "$tmp/sheet_d.png" "${JPEG[@]}" panel_sheet.jpg

# imgURL(8), weapon level and rune panel (357,33)-(532,163), shown at its own size
OX=357; OY=33
base 175 130 "$PANEL_TOP" "$PANEL_BOT" 81 "$tmp/runes.png"
raised 357 33 532 163
ornament 363 526 40
well 361 45 529 158
box 364 69 526 70 '#c06a38'; box 364 70 526 71 '#ffe0bc'
for y in 72 93 114 135; do           # light wells under the bordered rune slots
  box 429 "$y" 526 $((y+19)) "'rgba(255,236,210,0.75)'"
done
paint "$tmp/runes.png" "$tmp/runes_d.png"
convert "$tmp/runes_d.png" "${JPEG[@]}" panel_runes.jpg

# imgURL(9) and the window background, party panel (357,168)-(532,256), unstretched
OX=357; OY=168
base 175 88 "$PANEL_TOP" "$PANEL_BOT" 91 "$tmp/party.png"
raised 357 168 532 256
well 366 171 505 253        # party list 369,174 133x76
paint "$tmp/party.png" "$tmp/party_d.png"
# round buttons behind the "+", "-" and "#" labels
S=''
for cy in 18 45 72; do
  S+="fill '#5a1800' circle 161,$((cy+1)) 161,$((cy+11)) "
  S+="fill '#ffd6a8' circle 160,$cy 160,$((cy+10)) "
  S+="fill '#f4a868' circle 160.6,$((cy)).6 160.6,$((cy+8)) "
  S+="fill 'rgba(255,246,230,0.7)' ellipse 158,$((cy-4)) 5,2.5 0,360 "
done
convert "$tmp/party_d.png" -draw "$S" "${JPEG[@]}" main_background.jpg

# ---------------- banners: small link badges ----------------

text() { # IMAGE X BASELINE SIZE COLOUR SHADOW TEXT
  convert "$1" -font "$FONT" -pointsize "$4" -stroke "$6" -strokewidth 0.9 -fill "$6" \
    -annotate "+$(($2+1))+$(($3+1))" "$7" -stroke "$5" -strokewidth 0.5 -fill "$5" \
    -annotate "+$2+$3" "$7" "$1"
}
frame() { # IMAGE W H OUTER LIGHT DARK
  convert "$1" +antialias -stroke none -fill none -strokewidth 1 \
    -stroke "$4" -draw "rectangle 0,0 $(($2-1)),$(($3-1))" \
    -stroke "$5" -draw "line 1,1 $(($2-2)),1 line 1,1 1,$(($3-2))" \
    -stroke "$6" -draw "line 1,$(($3-2)) $(($2-2)),$(($3-2)) line $(($2-2)),1 $(($2-2)),$(($3-2))" \
    "$1"
}

# imgURL(0): forum, a speech bubble
convert -size 88x31 gradient:'#a82008'-'#5a0400' "$tmp/b0.png"
convert "$tmp/b0.png" -stroke '#3a0a00' -strokewidth 1 -fill '#ffc080' \
  -draw "roundrectangle 5,6 30,21 4,4" -stroke none -draw "polygon 10,20 8,27 17,20" \
  -stroke '#3a0a00' -draw "line 8,27 10,21 line 8,27 16,21" -stroke none -fill '#ffc080' -draw "rectangle 9,19 16,20.5" \
  -fill '#900c00' -draw "circle 12,13.5 12,15 circle 17.5,13.5 17.5,15 circle 23,13.5 23,15" "$tmp/b0.png"
text "$tmp/b0.png" 38 22 17 '#ffd860' '#2a0000' '论坛'
frame "$tmp/b0.png" 88 31 '#2a0000' '#ff8a50' '#3a0000'
convert "$tmp/b0.png" "${JPEG[@]}" banner0.jpg

# imgURL(1): walkthrough, a folded map with a route; flat colours for the GIF
convert -size 88x31 xc:'#ffc080' +antialias -fill '#f7b272' \
  -draw "polygon 0,31 31,0 39,0 8,31 polygon 20,31 51,0 59,0 28,31 polygon 40,31 71,0 79,0 48,31 polygon 60,31 91,0 99,0 68,31" \
  -antialias -stroke '#602000' -strokewidth 1 -fill '#fff2d8' \
  -draw "polygon 5,8 13,5 21,8 29,5 29,24 21,27 13,24 5,27" \
  -stroke '#d8b890' -draw "line 13,5 13,24 line 21,8 21,27" \
  -stroke '#c04000' -strokewidth 1.2 -fill none -draw "path 'M 8,22 Q 12,14 17,17 T 24,11'" \
  -stroke '#c00000' -strokewidth 1.6 -draw "line 23,8 27,12 line 27,8 23,12" "$tmp/b1.png"
text "$tmp/b1.png" 37 22 17 '#602000' '#ffe8c8' '攻略'
frame "$tmp/b1.png" 88 31 '#602000' '#fff0d8' '#c06020'
convert "$tmp/b1.png" +dither -colors 32 banner1.gif

# imgURL(2): download, a glossy orange badge with an arrow
convert -size 88x32 gradient:'#ffa450'-'#c04000' \
  -fill 'rgba(255,255,255,0.22)' -draw "rectangle 2,2 85,13" \
  -fill '#7a2000' -draw "circle 17,17 17,28" -fill '#fff4e4' -draw "circle 16,16 16,27" \
  -fill '#c04000' -draw "polygon 13,8 19,8 19,15 23,15 16,23 9,15 13,15" \
  -draw "rectangle 10,24 22,25" "$tmp/b2.png"
text "$tmp/b2.png" 36 23 17 '#ffffff' '#702000' '下载'
frame "$tmp/b2.png" 88 32 '#5a1800' '#ffd0a0' '#802800'
convert "$tmp/b2.png" "${JPEG[@]}" banner2.jpg

# imgURL(4): compendium, an open book on dark brown with a gold rim
convert -size 88x31 gradient:'#643014'-'#2e1004' \
  -stroke '#3a1404' -strokewidth 1 -fill '#ffe4b8' \
  -draw "polygon 17,9 10,6 4,7 4,24 10,23 17,26" -draw "polygon 17,9 24,6 30,7 30,24 24,23 17,26" \
  -stroke '#c89060' -draw "line 7,11 14,12 line 7,15 14,16 line 7,19 14,20 line 20,12 27,11 line 20,16 27,15 line 20,20 27,19" \
  -stroke '#a04010' -strokewidth 1.2 -draw "line 17,9 17,26" "$tmp/b4.png"
text "$tmp/b4.png" 38 22 17 '#ffc080' '#140400' '图鉴'
frame "$tmp/b4.png" 88 31 '#140400' '#d8a040' '#8a5a1c'
convert "$tmp/b4.png" -stroke '#6a3a10' -fill none -draw "rectangle 2,2 85,28" "${JPEG[@]}" banner4.jpg

# imgURL(3): exchange, two figures side by side on a red to orange sweep
convert -size 31x88 gradient:'#c04000'-'#800000' -rotate -90 \
  -stroke '#4a0800' -strokewidth 1 -fill '#ffe2c0' -draw "circle 22,11 22,16 path 'M 14,27 Q 14,18 22,18 Q 30,18 30,27 Z'" \
  -fill '#ffb070' -draw "circle 12,12 12,17 path 'M 4,27 Q 4,19 12,19 Q 20,19 20,27 Z'" "$tmp/b3.png"
text "$tmp/b3.png" 38 22 17 '#fff0d0' '#3a0000' '交流'
frame "$tmp/b3.png" 88 31 '#3a0000' '#ff9a60' '#4a0000'
convert "$tmp/b3.png" "${JPEG[@]}" banner3.jpg

# ---------------- item editor (534x366, drawn at its own size) ----------------
OX=0; OY=0
base 534 366 '#8c1204' '#5c0200' 21 "$tmp/items.png"
box 0 0 534 366 "'rgba(128,0,0,0.55)'"    # outside the outline; only the window colour
# main panel (132,42)-(520,352)
box 132 42 520 352 "'rgba(176,44,10,0.55)'"
edge 132 42 520 352 '#ff9060' '#280000'; edge 133 43 519 351 '#c8461c' '#4a0000'
HI_SAVE=$HI; HI='#ff9060'; HI2='#c8461c'; SH='#280000'; SH2='#4a0000'
WELL="'rgba(40,0,0,0.35)'"; WELL_TL='#300000'; WELL_TL2='#600a00'; WELL_BR='#ff9a66'; WELL_BR2='#b83a14'
well 140 50 332 192         # normal items 144,54 184x134
well 140 197 332 339        # special items 144,201 184x134
well 335 50 512 339         # category combo 339,54 and catalogue list 339,81
box 337 77 510 78 '#400000'; box 337 78 510 79 '#d8643a'
# tabs (57,96)-(133,124) and (57,273)-(133,301), painted before the spine that holds them
for y in 96 273; do
  box 57 "$y" 134 $((y+28)) '#a82a0c'
  box 57 "$y" 134 $((y+13)) "'rgba(255,150,90,0.35)'"
  edge 57 "$y" 134 $((y+28)) '#ff9a66' '#2a0000'
  edge 58 $((y+1)) 133 $((y+27)) '#d8582a' '#5a0800'
done
# spine (42,36)-(58,358)
box 42 36 58 358 '#6a0800'
box 45 36 50 358 "'rgba(255,140,90,0.45)'"; box 46 36 48 358 "'rgba(255,200,160,0.35)'"
edge 42 36 58 358 '#e07040' '#200000'
# title band (12,9)-(520,40)
box 12 9 520 40 '#7a0800'
box 12 9 520 22 "'rgba(255,120,70,0.30)'"
edge 12 9 520 40 '#ff9a66' '#200000'; edge 13 10 519 39 '#c8401a' '#400000'
box 14 37 518 38 '#d88a3c'
box 412 12 455 37 '#3e0000'            # sunken plate behind the green "保存"
edge 411 11 456 38 '#200000' '#ff9060'
box 497 12 516 37 "'rgba(255,200,140,0.95)'"   # light button behind the red "X"
edge 497 12 516 37 '#fff0dc' '#3a0000'; edge 498 13 515 36 '#ffe0b8' '#c87840'
paint "$tmp/items.png" "$tmp/items_d.png"
HI=$HI_SAVE
# rivets on the spine, names on the tabs, the window's name on the title band
S=''
for y in 60 198 336; do
  S+="fill '#300000' circle 50.5,$((y+1)) 50.5,$((y+4)) fill '#ffb070' circle 50,$y 50,$((y+3)) fill '#fff0dc' circle 49.3,$((y-1)) 49.3,$((y-0)) "
done
convert "$tmp/items_d.png" -draw "$S" "$tmp/items_d.png"
text "$tmp/items_d.png" 67 $((96+20)) 14 '#ffe0b8' '#300000' '普通物品'
text "$tmp/items_d.png" 67 $((273+20)) 14 '#ffe0b8' '#300000' '特殊物品'
text "$tmp/items_d.png" 24 31 17 '#ffd890' '#200000' '物品编辑器'
convert "$tmp/items_d.png" "${JPEG[@]}" item_editor_background.jpg

# ---------------- window icon, 16 and 32 pixels ----------------
# a floppy disk in the window colours with a peach label; the larger one carries a pencil.
# Both fill their square: Qt ignores the mask of a 24-bit icon and shows the masked corner
# black, which the near-black rim then hides.
icon_draw() { # SIZE MVG OUT.rgba: crisp pixels, alpha becomes the icon's 1-bit mask
  convert -size "$1x$1" xc:none +antialias -stroke none -draw "$2" -depth 8 "rgba:$3"
}
icon_draw 16 "fill '#240600' polygon 0,0 13,0 15,2 15,15 0,15
  fill '#c04000' polygon 1,1 12,1 14,3 14,14 1,14
  fill '#e06a2a' rectangle 1,1 1,14
  fill '#d8d0c8' rectangle 4,1 11,5  fill '#a09890' rectangle 4,5 11,5
  fill '#6a2a10' rectangle 8,2 9,4
  fill '#ffc080' rectangle 3,8 12,14  fill '#800000' rectangle 3,8 12,8
  fill '#b05a28' rectangle 4,11 11,11" "$tmp/i16.rgba"
icon_draw 32 "fill '#240600' polygon 0,0 26,0 31,5 31,31 0,31
  fill '#c04000' polygon 1,1 25,1 30,6 30,30 1,30
  fill '#e06a2a' rectangle 2,2 2,29 rectangle 2,2 24,2
  fill '#d8d0c8' rectangle 9,1 22,11  fill '#a09890' rectangle 9,11 22,11 rectangle 22,1 22,11
  fill '#6a2a10' rectangle 17,3 20,9
  fill '#ffc080' rectangle 6,15 25,30  fill '#800000' rectangle 6,15 25,16
  fill '#b05a28' rectangle 8,20 21,20 rectangle 8,24 17,24
  fill '#3a0c00' polygon 16,31 18,24 28,14 31,14 31,17 21,27
  fill '#ffc830' polygon 19,25 28,16 29,17 20,26  fill '#ffe890' polygon 19,24 27,16 28,16 19,25
  fill '#e09000' polygon 20,26 29,17 30,17 21,27
  fill '#ffe6c0' polygon 18,25 21,28 17,30
  fill '#3a0c00' rectangle 17,29 18,30
  fill '#ff9070' rectangle 29,15 30,16" "$tmp/i32.rgba"
python3 make_icon.py osvedit.ico "16:$tmp/i16.rgba" "32:$tmp/i32.rgba"

# The desktop's icons in the hicolor sizes, with the corner transparent: each pixel of the 16 or
# 32 pixel picture enlarged whole, so the larger sizes stay as crisp as the window icon.
mkdir -p icons
for size in 16 32 48 64 128 256; do
  small=$(( size % 32 == 0 ? 32 : 16 ))
  convert -size "${small}x$small" -depth 8 "rgba:$tmp/i$small.rgba" -filter point \
    -resize "${size}x$size" -strip -define png:exclude-chunks=date,time "PNG32:icons/osvedit-$size.png"
done

# ---------------- hand cursor ----------------
python3 make_cursor.py hand.cur
