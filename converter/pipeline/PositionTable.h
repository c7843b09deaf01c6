// The position table ("DATP" records) of a joined book, written from the
// global position map.
#pragma once

class PalmDatabase;

// Builds the table from the position map's offset pairs (or its fragment
// table when it records at least two fragments) and appends its records
// to the output database: first value absolute, then differences, one
// entry per 150 bytes of version-7 text (or per fragment); width 4 when a
// value reaches 65536. A value that would go backwards is held at the one
// before. False when there is nothing to write (no version-7 binding
// point) or the table cannot be written (more than 255 records, or a
// record that cannot be made: warning 21001 on the position map, nothing
// appended).
[[nodiscard]] bool f_write_position_table(PalmDatabase& output);
