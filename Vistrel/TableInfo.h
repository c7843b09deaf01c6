// The sideways-shift state of one table, owned by the view that met the
// table (one record per table) and pointed to by its page elements.
#pragma once

class TableInfo {
 public:
  TableInfo();
  virtual ~TableInfo();

  int shift;          // current shift along the line direction, px
  int minShift;       // the shift the table had when first seen
  int maxShift;       // table extent less view extent, never below 0 nor minShift
  int tablePosition;  // byte location of the table: the record's key
};
