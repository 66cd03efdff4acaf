/* The yardstick for "osvtool show [--json] FILE...": for each file, the least a C program does to
 * print a document of the same shape - open, read what the document shows, close, then the same
 * lines (or with -j the same keys, nesting and indentation) written through a 16 KiB buffer.
 * Names are looked up by index in tables of stand-ins as long as typical names, so the document
 * is about as long as osvtool's, but no code page or catalogue work is done: a floor, not a
 * second implementation.
 * It reads as the save's access model has every reader read (the party a byte at a time up to
 * its end, the item lists a slot at a time, each record whole), or with -w each region in one
 * read, which no frontend of the save does.
 *   osv_many_reader [-j] [-w] FILE...   (exit status 1 when a file cannot be read) */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum {
  kRecords = 81,
  kRecordSize = 33,
  kRecordStride = 36,
  kTable = 2660,
  kParty = 5687,
  kPartySize = 6,
  kNormal = 5760,
  kNormalSlots = 30,
  kSpecial = 5820,
  kSpecialSlots = 10,
  kMoney = 5834,
  kName = 6674
};

static char buffer[16 * 1024];
static size_t used;

static void Flush(void) {
  size_t at = 0;
  while (at < used) {
    const ssize_t done = write(1, buffer + at, used - at);
    if (done <= 0) break;
    at += (size_t)done;
  }
  used = 0;
}

static void Put(const char* text, size_t length) {
  if (length > sizeof buffer - used) Flush();
  memcpy(buffer + used, text, length);
  used += length;
}

#define PUT(literal) Put(literal, sizeof literal - 1)

static void PutString(const char* text) { Put(text, strlen(text)); }

static void Number(long value) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* at = end;
  const int negative = value < 0;
  unsigned long magnitude = negative ? 0UL - (unsigned long)value : (unsigned long)value;
  do {
    *--at = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *--at = '-';
  Put(at, (size_t)(end - at));
}

static void Text(const char* text) {
  PUT("\"");
  PutString(text);
  PUT("\"");
}

/* Stand-ins of the usual length of a name: three Chinese characters. */
static const char* Name(unsigned index) {
  static const char* const kNames[] = {"主角",   "艾琳娜", "布鲁诺",
                                       "凯瑟琳", "达利安", "火的封印球"};
  return kNames[index % (sizeof kNames / sizeof kNames[0])];
}

static void Indexed(const char* key, long value) {
  PUT("{\"");
  PutString(key);
  PUT("\": ");
  Number(value);
  PUT(", \"name\": ");
  Text(Name((unsigned)value));
  PUT("}");
}

static void Field(const char* indent, const char* key, long value, int last) {
  PutString(indent);
  PUT("\"");
  PutString(key);
  PUT("\": ");
  Number(value);
  if (!last) PUT(",");
  PUT("\n");
}

/* "key": {"slot": {"index": N, "name": ...}, ...} for `count` slots holding `bytes`. */
static void Slots(const char* key, const char* const* slots, int count,
                  const unsigned char* bytes) {
  int slot;
  PUT("      \"");
  PutString(key);
  PUT("\": {");
  for (slot = 0; slot < count; ++slot) {
    PutString(slot == 0 ? "\n        \"" : ",\n        \"");
    PutString(slots[slot]);
    PUT("\": ");
    Indexed("index", bytes[slot]);
  }
  PUT("\n      }");
}

static int wholeRegions;

/* Reads `count` bytes at `offset` into `into`, in pieces of `piece` bytes unless -w was given;
 * with `stop`, the reading ends behind the first piece whose last byte is 0. */
static int ReadRegion(int fd, unsigned char* into, size_t count, off_t offset, size_t piece,
                      int stop) {
  size_t at;
  if (wholeRegions) return pread(fd, into, count, offset) == (ssize_t)count;
  memset(into, 0, count);
  for (at = 0; at < count; at += piece) {
    if (pread(fd, into + at, piece, offset + (off_t)at) != (ssize_t)piece) return 0;
    if (stop && into[at + piece - 1] == 0) break;
  }
  return 1;
}

struct Save {
  unsigned char name[4], money[4], party[kPartySize], normal[kNormalSlots * 2],
      special[kSpecialSlots];
};

/* The fields that both documents show, read in the order of the access model's table. */
static int ReadSave(int fd, struct Save* save) {
  return pread(fd, save->name, 4, kName) == 4 && pread(fd, save->money, 4, kMoney) == 4 &&
         ReadRegion(fd, save->party, kPartySize, kParty, 1, 1) &&
         ReadRegion(fd, save->normal, sizeof save->normal, kNormal, 2, 0) &&
         ReadRegion(fd, save->special, sizeof save->special, kSpecial, 1, 0);
}

static long Money(const struct Save* save) {
  const unsigned char* m = save->money;
  return (long)(int)(m[0] | m[1] << 8 | m[2] << 16 | (unsigned)m[3] << 24);
}

static int PartySize(const struct Save* save) {
  int size = 0;
  while (size < kPartySize && save->party[size] != 0) ++size;
  return size;
}

static int NormalCount(const struct Save* save) {
  int count = 0;
  while (count < kNormalSlots && save->normal[2 * count + 1] != 0) ++count;
  return count;
}

static int SpecialCount(const struct Save* save) {
  int count = 0;
  while (count < kSpecialSlots && save->special[count] != 0) ++count;
  return count;
}

static void NormalKey(const struct Save* save, int slot, char* hex, size_t size) {
  snprintf(hex, size, "[%02X%02X]", save->normal[2 * slot + 1], save->normal[2 * slot]);
}

static void SpecialKey(const struct Save* save, int slot, char* hex, size_t size) {
  snprintf(hex, size, "[09%02X]", save->special[slot]);
}

/* A heading line of the plain document: "CAPTION (COUNT/OF):". */
static void Heading(const char* caption, int count, int of) {
  PutString(caption);
  PUT(" (");
  Number(count);
  PUT("/");
  Number(of);
  PUT("):\n");
}

/* "  [KKKK]name", an item line of the plain document. */
static void ItemLine(const char* key, unsigned char number) {
  PUT("  ");
  PutString(key);
  PutString(Name(number));
  PUT("\n");
}

static int ShowText(const char* path) {
  struct Save save;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  int i;
  char hex[8];
  if (fd < 0) return 1;
  if (!ReadSave(fd, &save)) {
    close(fd);
    return 1;
  }
  close(fd);
  PUT("主角名: ");
  Put((const char*)save.name, 4);
  PUT("\n金钱: ");
  Number(Money(&save));
  PUT("\n");
  Heading("队伍", PartySize(&save), kPartySize);
  for (i = 0; i < PartySize(&save); ++i) {
    PUT("  ");
    Number(save.party[i]);
    PUT(" ");
    PutString(Name(save.party[i]));
    PUT("\n");
  }
  Heading("普通物品", NormalCount(&save), kNormalSlots);
  for (i = 0; i < NormalCount(&save); ++i) {
    NormalKey(&save, i, hex, sizeof hex);
    ItemLine(hex, save.normal[2 * i]);
  }
  Heading("特殊物品", SpecialCount(&save), kSpecialSlots);
  for (i = 0; i < SpecialCount(&save); ++i) {
    SpecialKey(&save, i, hex, sizeof hex);
    ItemLine(hex, save.special[i]);
  }
  return 0;
}

static int ShowJson(const char* path) {
  static const char* const kFields[] = {"power", "magic_power", "defence", "magic_defence",
                                        "skill", "speed",       "luck"};
  static const char* const kRunes[] = {"weapon", "head", "right", "left"};
  static const char* const kArmour[] = {"helmet", "body", "shield"};
  struct Save save;
  unsigned char record[kRecordSize];
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  int i, slot, count;
  char hex[8];
  if (fd < 0) return 1;
  if (!ReadSave(fd, &save)) {
    close(fd);
    return 1;
  }
  PUT("{\n  \"path\": ");
  Text(path);
  PUT(",\n  \"name\": \"");
  Put((const char*)save.name, 4);
  PUT("\",\n  \"money\": ");
  Number(Money(&save));
  PUT(",\n  \"party\": [");
  for (i = 0; i < PartySize(&save); ++i) {
    PutString(i == 0 ? "\n    " : ",\n    ");
    Indexed("number", save.party[i]);
  }
  PUT("\n  ],\n  \"characters\": [");
  for (i = 0; i < kRecords; ++i) {
    if (pread(fd, record, kRecordSize, kTable + kRecordStride * i) != kRecordSize) {
      close(fd);
      return 1;
    }
    PutString(i == 0 ? "\n    {\n" : ",\n    {\n");
    Field("      ", "number", i + 1, 0);
    PUT("      \"name\": ");
    Text(Name((unsigned)i));
    PUT(",\n");
    Field("      ", "level", (short)(record[0] | record[1] << 8), 0);
    Field("      ", "exp", (short)(record[2] | record[3] << 8), 0);
    Field("      ", "life_left", (short)(record[4] | record[5] << 8), 0);
    Field("      ", "life_right", (short)(record[6] | record[7] << 8), 0);
    for (slot = 0; slot < 7; ++slot) Field("      ", kFields[slot], record[12 + slot], 0);
    PUT("      \"magic\": [");
    for (slot = 0; slot < 4; ++slot) {
      PutString(slot == 0 ? "{\"left\": " : ", {\"left\": ");
      Number(record[8 + slot] >> 4);
      PUT(", \"right\": ");
      Number(record[8 + slot] & 0x0F);
      PUT("}");
    }
    PUT("],\n");
    Field("      ", "weapon_level", record[19], 0);
    Slots("runes", kRunes, 4, record + 20);
    PUT(",\n");
    Slots("armour", kArmour, 3, record + 24);
    PUT("\n    }");
  }
  close(fd);
  PUT("\n  ],\n  \"items\": {\n    \"normal\": [");
  for (count = 0; count < NormalCount(&save); ++count) {
    NormalKey(&save, count, hex, sizeof hex);
    PutString(count == 0 ? "\n      {\"key\": " : ",\n      {\"key\": ");
    Text(hex);
    PUT(", \"name\": ");
    Text(Name(save.normal[2 * count]));
    PUT("}");
  }
  PutString(count == 0 ? "],\n    \"special\": [" : "\n    ],\n    \"special\": [");
  for (count = 0; count < SpecialCount(&save); ++count) {
    SpecialKey(&save, count, hex, sizeof hex);
    PutString(count == 0 ? "\n      {\"key\": " : ",\n      {\"key\": ");
    Text(hex);
    PUT(", \"name\": ");
    Text(Name(save.special[count]));
    PUT("}");
  }
  PutString(count == 0 ? "]\n  }\n}\n" : "\n    ]\n  }\n}\n");
  return 0;
}

int main(int argc, char** argv) {
  int i = 1, status = 0, json = 0;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (strcmp(argv[i], "-j") == 0) {
      json = 1;
    } else if (strcmp(argv[i], "-w") == 0) {
      wholeRegions = 1;
    } else {
      break;
    }
  }
  if (i == argc) {
    fprintf(stderr, "usage: %s [-j] [-w] FILE...\n", argv[0]);
    return 2;
  }
  for (; i < argc; ++i) {
    if ((json ? ShowJson(argv[i]) : ShowText(argv[i])) != 0) status = 1;
  }
  Flush();
  return status;
}
