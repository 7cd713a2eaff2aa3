#pragma once

namespace qova::test {

// Where the built program and the source tree are. Kept out of the compile flags of every
// test file so that identical test sources compile identically in any checkout.
const char* binaire_qova();
const char* dossier_source();

}  // namespace qova::test
