#include "server/state/FolioLensState.h"

#include <glib.h>

#include <cstring>

#include "server/messages/FolioLensMessage.h"

FolioLensState::~FolioLensState() {
  clearState();
}

void FolioLensState::clearState() {
  if (m_params) g_hash_table_destroy(m_params);
  m_params = nullptr;
  g_free(m_baseURL);
  m_baseURL = nullptr;
}

void FolioLensState::paramInit(const char* baseURL, GHashTable* params) {
  clearState();
  if (!baseURL || !params) return;
  m_baseURL = g_strdup(baseURL);
  m_params = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  if (!m_params) {
    foliolens_message(MSG_ERROR, "paramInit", "Can't create state hash table");
    return;
  }
  GHashTableIter it;
  gpointer name, value;
  g_hash_table_iter_init(&it, params);
  while (g_hash_table_iter_next(&it, &name, &value))
    g_hash_table_insert(m_params, g_strdup(static_cast<const char*>(name)),
                        g_strdup(static_cast<const char*>(value)));
}

void FolioLensState::paramUpdate(GHashTable* params) {
  if (!m_params || !params) return;
  GHashTableIter it;
  gpointer name, value;
  g_hash_table_iter_init(&it, params);
  while (g_hash_table_iter_next(&it, &name, &value)) {
    const char* kept = static_cast<const char*>(g_hash_table_lookup(m_params, name));
    if (!kept || g_strcmp0(kept, static_cast<const char*>(value)) == 0) continue;
    g_hash_table_replace(m_params, g_strdup(static_cast<const char*>(name)),
                         g_strdup(static_cast<const char*>(value)));
  }
}

char* FolioLensState::stateURL(int position) const {
  if (!m_params) return nullptr;
  GString* url = g_string_new(m_baseURL);
  g_string_append_c(url, '?');
  GHashTableIter it;
  gpointer name, value;
  bool first = true;
  g_hash_table_iter_init(&it, m_params);
  while (g_hash_table_iter_next(&it, &name, &value)) {
    if (!first) g_string_append_c(url, '&');
    first = false;
    g_string_append(url, static_cast<const char*>(name));
    g_string_append_c(url, '=');
    if (std::strcmp(static_cast<const char*>(name), "position") == 0) {
      g_string_append_printf(url, "%d", position);
    } else {
      char* escaped = g_uri_escape_string(static_cast<const char*>(value), nullptr, FALSE);
      g_string_append(url, escaped);
      g_free(escaped);
    }
  }
  return g_string_free(url, FALSE);
}
