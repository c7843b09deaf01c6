// The position table ("DATP" records) of a joined book, written from the
// global position map.
#pragma once

class PalmDatabase;

// Builds the table from the position map's offset pairs (and its fragment
// table when it records fragments) and appends its records to the output
// database. False when there is nothing to write (no version-7 binding
// point) or the table cannot be written (reported).
bool f_write_position_table(PalmDatabase& output);
