#include "encode/code_model.hpp"

namespace vorrin {

CodeModel::CodeModel() {
  // RebuildDue(0): the first build comes before the first symbol.
  Rebuild();
}

void CodeModel::Rebuild() {
  literal_length_tree_.BuildFast();
  distance_tree_.BuildFast();
  literal_length_tree_.CodeFields(literal_length_fields_, literal_length_lengths_);
  distance_tree_.CodeFields(distance_fields_, distance_lengths_);
}

} // namespace vorrin
