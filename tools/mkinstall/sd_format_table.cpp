// sd_format_table.cpp: the formats of the demo installation's
// "TXUPFMNT.BTV" (directives in sd_formats.h). Firm (5) and preparer (6)
// records share the "PF" file: both are 256 bytes with the record-type
// letter ("F" or "P") in byte 1 and the 4-character number after it, so
// key 0 of that file (bytes 1-5) holds either kind and a read checks the
// letter. Entities (15) are the "BE" file's: "E", the 9-digit TIN and
// four blanks make its 14-byte key, the name follows at 15, 404 bytes as
// the demo group's records are (the calculation lock, 403-404, is no
// field, so an update leaves it as it is). Billing codes (25) are the "bl"
// file's, 145-byte records that begin with the 4-byte automatic number,
// laid out as the billing-code report reads them; fields 3 and 4 (per
// form, per line) exclude each other on the screen. "FD"
// formats go through the expanded-memory cache: 1 is small, 2 has more
// descriptors than the cache's directory page has room for, so it takes
// a page of its own.
#include "tools/mkinstall/sd_formats.h"

namespace tools::mkinstall {

std::string_view sd_format_table() {
  static const char table[] = R"TABLE(
# ------------------------------------------------------------ firm, PF file
format SS 5 kind B reclen 256 keys 1 2 title "Firm Information"
line "                        Firm Information"
line ""
line "  Firm number ......  [    ]"
line "  Firm name ........  [                              ]"
line "  Street ...........  [                              ]"
line "  City, state, ZIP .  [                    ] [  ] [         ]"
line "  Employer id ......  [         ]"
line "  Telephone ........  [          ]"
line "  Return kind ......  [ ]  (1 Individual, 2 Business, 3 Both)"
line "  Hourly rate ......  [        ]"
line "  Electronic filer .  [ ]"
line "  Copies to print ..  [   ]"
line "  Fiscal year ends .  [  ]  (month 1-12)"
#      type len dec pos row col flags opts list marker
field  2    1   0   1   0   0   17    -    0    0
field  12   4   0   +   3   24  -     -    0    0
field  2    30  0   +   4   24  -     -    0    0
field  2    30  0   +   5   24  1     -    0    0
field  2    20  0   +   6   24  1     -    0    0
field  5    2   0   +   6   47  -     -    0    0
field  11   9   0   +   6   52  1     -    0    0
field  33   9   0   +   7   24  1     -    0    0
field  11   10  0   +   8   24  1     -    0    0
field  2    1   0   +   9   24  -     -    1    0
field  24   8   2   +   10  24  1     +    0    0
field  9    1   0   +   11  24  -     -    0    0
field  255  3   0   +   12  24  1     -    0    0
field  2    2   0   +   13  24  1     -    2    0
list   M 1 "1,2,3"
list   R 2 "01,12"
end

# ------------------------------------------------------- preparer, PF file
format SS 6 kind B reclen 256 keys 1 2 title "Preparer Information"
line "                      Preparer Information"
line ""
line "  Preparer number ..  [    ]"
line "  Name .............  [                              ]"
line "  Preparer id ......  [         ]"
line "  Firm number ......  [    ]"
line "  Date hired .......  [        ]"
line "  State ............  [  ]"
# A field with a list marker shows it in the cell after the field: its
# brackets leave that cell free.
line "  May sign returns .  [  ]  May file returns [  ]  Reviewer [  ]"
line "  Sign-off level ...  [      ]"
line "  Kind .............  [ ]  (S Staff, R Reviewer, E External)"
#      type len dec pos row col flags opts list marker
field  2    1   0   1   0   0   17    -    0    0
field  12   4   0   +   3   24  -     -    0    0
field  2    30  0   +   4   24  -     -    0    0
field  12   9   0   +   5   24  1     -    0    0
field  12   4   0   +   6   24  1     -    0    0
field  22   8   0   +   7   24  16    -    0    0
field  5    2   0   +   8   24  1     -    0    0
field  254  1   0   +   9   24  1     -    0    1
field  254  1   0   55  9   47  1     -    0    2
field  254  1   0   55  9   62  1     -    0    3
field  253  6   0   56  10  24  1     +    0    0
field  2    1   0   +   11  24  -     -    1    0
list   M 1 "S,R,E"
end

# ------------------------------------------------------------ entity, BE file
format SS 15 kind B reclen 404 keys 1 2 3 title "Entity Information"
line "                       Entity Information"
line ""
line "  Entity TIN .......  [         ]"
line "  Entity name ......  [                              ]"
line "  Filing kind ......  [ ]"
line "  Street ...........  [                              ]"
line "  State ............  [  ]"
line "  Date formed ......  [          ]"
line "  Active ...........  [ ]   Extension [ ]   Paid preparer [ ]"
line "  Return code ......  [ ]"
line "  Review ...........  [ ]"
#      type len dec pos row col flags opts list marker
field  2    1   0   1   0   0   17    -    0    0
field  12   9   0   +   3   24  -     -    0    0
field  2    4   0   +   0   0   17    -    0    0
field  2    30  0   +   4   24  -     -    0    0
field  6    1   0   +   5   24  -     -    0    0
field  2    30  0   +   6   24  1     -    0    0
field  5    2   0   +   7   24  1     -    0    0
field  36   10  0   +   8   24  1     -    0    0
field  7    1   0   +   9   24  1     -    0    0
field  4    1   0   +   9   40  1     -    0    0
field  34   1   0   +   9   60  1     -    0    0
field  3    1   0   +   10  24  1     -    0    0
field  13   1   0   +   11  24  1     -    0    0
end

# ------------------------------------------------------ billing codes, bl file
format SS 25 kind L reclen 145 keys 1 title "Billing Codes"
line "                          Billing Codes"
line ""
line "  Billing code .....  [     ]"
line "  Description ......  [                                             ]"
line "  Per form .........  [ ]"
line "  Per line .........  [ ]"
line "  Up to ............  [   ]"
line "  Charge ...........  [       ]"
line "  Additional .......  [       ]"
line "  Taxable ..........  [ ]"
line "  Category .........  [  ]"
#      type len dec pos row col flags opts list marker
field  12   5   0   5   3   24  -     -    0    0
field  2    45  0   +   4   24  1     -    0    0
field  12   1   0   65  5   24  1     -    0    0
field  12   1   0   +   6   24  1     -    1    0
field  11   3   0   +   7   24  1     -    0    0
field  11   7   0   +   8   24  1     -    0    0
field  11   7   0   +   9   24  1     -    0    0
field  9    1   0   +   10  24  1     -    0    0
field  12   2   0   +   11  24  1     -    0    0
list   M 1 "X, "
end

# ------------------------------------------- FD 1: small, cached on page 0
format FD 1 kind B reclen 40 keys 1 title "Return Defaults"
line "                         Return Defaults"
line ""
line "  Default state ....  [  ]"
line "  Filing status ....  [ ]"
line "  Copies ...........  [   ]"
line "  Due date .........  [        ]"
#      type len dec pos row col flags opts list marker
field  5    2   0   1   3   24  -     -    0    0
field  2    1   0   +   4   24  -     -    1    0
field  255  3   0   +   5   24  1     -    0    0
field  22   8   0   +   6   24  1     -    0    0
group2
field  2    10  0   +   0   0   17    -    0    0
field  14   6   0   +   0   0   17    -    0    0
list   M 1 "1,2,3,4,5"
end

# ------------------------ FD 2: more than the directory page has room for
format FD 2 kind B reclen 4700 keys 1 title "Depreciation Schedule"
line "                      Depreciation Schedule"
line ""
grid 585 2 8
end
)TABLE";
  return table;
}

}  // namespace tools::mkinstall
