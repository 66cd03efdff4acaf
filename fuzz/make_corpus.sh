#!/usr/bin/env bash
# Writes the fuzz targets' seed inputs into fuzz/corpus/, one folder per target. The seeds only
# give each target a well-formed start; libFuzzer finds the rest. Run it again after changing a
# target's input format, and commit the result.
set -euo pipefail
cd "$(dirname "$0")"
rm -rf corpus
mkdir -p corpus/{conversions,codepage,record,items,journal}

seed() { printf -- "$2" >"corpus/$1"; }

# Texts as typed into the boxes; the first bytes also serve as a double and as integers.
n=0
for text in '0' '-32768' '32767' '32767.5' '-32768.5' '2.5' '3.5' '-0.5' '255.5' '&H7FFF' \
            '&HFFFF' '&h8000' '&HFFFFFFFF' '&H123456789' '1e308' '1e309' '-1e-400' ' 255 ' \
            '\t-12\t' '1.5E+3' '+0' '0000000000000000065535' '.5' '12abc' '1d5' '2147483647.5'; do
  seed "conversions/text$((n += 1))" "$text"
done
seed conversions/full-width '\xef\xbc\x8d\xef\xbc\x91\xef\xbc\x92\xef\xbc\x8e\xef\xbc\x95\xe3\x80\x80'  # －１２．５ and U+3000
seed conversions/full-width-hex '\xef\xbc\x86\xef\xbc\xa8\xef\xbd\x86\xef\xbd\x86'              # ＆Ｈｆｆ
seed conversions/double-2.5 '\x00\x00\x00\x00\x00\x00\x04\x40'
seed conversions/double-nan '\x00\x00\x00\x00\x00\x00\xf8\x7f'
seed conversions/int-65536 '\x00\x00\x01\x00'

# Code page 936 bytes: names as the game stores them, and bytes that do not decode.
seed codepage/name-gbk '\xb0\xa2\xc1\xfa'          # 阿龙
seed codepage/name-ascii 'Ann '
seed codepage/name-nul 'Ab\x00\xd5'
seed codepage/lone-lead 'abc\x81'
seed codepage/euro-and-ff '\x80\xff\xfe\x40'
seed codepage/text-gbk '\xd5\xc5\xc8\xfd\xc7\xc7\xd2\xc1A\xa4\xab'
seed codepage/utf8-typed '\xe5\xb0\x8f\xe6\x98\x8eX'  # 小明X as typed (UTF-8)
seed codepage/escape-typed 'ab\xef\x9e\x81'            # U+F781 then nothing: a kept lone lead byte

# A 33-byte record (words, magic pairs, attributes, weapon level, runes, armour, tail), alone
# and followed by typed sheet values.
record='\x0c\x00\x48\x0d\xb4\x00\xd2\x00\x31\x20\x00\x00\x2d\x1e\x28\x1c\x23\x21\x14\x02'
record+='\x01\x05\x00\x00\x03\x10\x28\xaa\xbb\xcc\xdd\xee\xff'
seed record/demo "$record"
seed record/max '\xff\x7f\x00\x80\xff\xff\x00\x00\xff\xf0\x0f\x10\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x57\x58\xff\x01\x02\x03\x04\x05\x06'
seed record/typed "$record"'99\n&H7FFF\n-1\n2.5\n255\n0\n1\n2\n3\n4\n5\n15\n16\n0.5\n1e2\n15\n0\n0\n0\n9\n0\n106\n255\n0\n3\n-1\n-1\n200\n0\n-1'
seed record/typed-bad "$record"'32768\nabc\n\n-32768.5\n255.5'

# Items: the file's extra length, then 16 bytes before the normal slots, the 30 normal slots
# (number, category), the 10 special slots and 16 bytes behind them.
margin='\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xf0\x0f'
normal='\x01\x09\x01\x09\x02\x09\x10\x10\x05\x20\x01\x30\x07\x13\x00\x00'
normal+=$(printf '\\x00%.0s' {1..44})
special='\x23\x24\x25'$(printf '\\x00%.0s' {1..7})
seed items/demo '\x20'"$margin$normal$special$margin"
full=$(printf '\\x01\\x10%.0s' {1..30})
seed items/full '\x00'"$margin$full"'\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a'"$margin"
seed items/empty '\xff'"$margin"$(printf '\\x00%.0s' {1..70})"$margin"

# Journals: flags (1 whole file, 2 raw, 4 reseal), then a plan of writes (count, then offset,
# length and bytes of each), how many were made, another program's write, damage.
seed journal/save-cut-after-one '\x00\x02\x10\x00\x03abc\x40\x01\x01z\x01\x00'
seed journal/save-untouched '\x00\x01\x05\x00\x00Q\x00\x00'
seed journal/game-write '\x00\x01\x20\x00\x03xyz\x01\x01\x22\x00\x05'
seed journal/whole-file '\x01\x01\x00\x00\x0fPWNED-PWNED-PWN\x01\x07\x00'
seed journal/damaged-resealed '\x04\x01\x08\x00\x01A\x01\x00\x08\x00\x07\x09\x00\x00'
seed journal/raw-magic 'OSVJRNL2\x01'
