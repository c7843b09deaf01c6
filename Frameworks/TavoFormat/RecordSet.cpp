#include "TavoFormat/MSQLRequest.h"

int32_t MSQLRequest::get_recordset(leid, QLVInterpretHeap&, QLVInterpretRef&) {
  return 15;
}
