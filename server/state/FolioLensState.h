// The parameters of the request that opened the current book, kept so that
// the server can hand out a URL that reopens the book where the reader is.
//
// The state holds owned copies of the opening request's path and of its
// parameter table (name -> value, UTF-8). Later requests only change the
// values of parameters it already has. Single-threaded (GTK main loop).
#pragma once

typedef struct _GHashTable GHashTable;

class FolioLensState {
 public:
  FolioLensState() = default;
  ~FolioLensState();
  FolioLensState(const FolioLensState&) = delete;
  FolioLensState& operator=(const FolioLensState&) = delete;

  // Forgets the table and the base URL.
  void clearState();
  // Clears the state, then keeps copies of baseURL and of every pair of
  // params (a table of char* to char*). Nothing more when either is null;
  // when the table cannot be created logs "Can't create state hash table"
  // at level 1 and stays empty.
  void paramInit(const char* baseURL, GHashTable* params);
  // For every pair of params whose name is in the state with another
  // value, keeps a copy of the new value; other names are ignored.
  void paramUpdate(GHashTable* params);
  // The base URL, "?", and every parameter as name=value joined by "&" in
  // the table's order: the value of "position" replaced by position, every
  // other value URI-escaped. A new g_malloc'd text for the caller to
  // g_free, or null while the state is empty.
  char* stateURL(int position) const;

 private:
  GHashTable* m_params = nullptr;
  char* m_baseURL = nullptr;
};
