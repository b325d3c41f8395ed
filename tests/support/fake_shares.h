// Shares of the test service as data: each a row of a table that names its folders and files
// with their bytes, its extraction code, the service's limits and the refusals to give, so that
// a new case of a share is a new row, not new server code. FakeShareService serves them
// (AddShare), as the service answers in the parts the resolver relies on:
//   - the share page "/s/1ID" holds the top-level entries in its "file_list" (the first 100);
//   - "GET /share/list" lists a folder (by "dir", the owner's path) or the top level ("root=1"
//     with "shorturl=ID"), 100 entries a page;
//   - "GET /api/sharedownload" gives the links of the files whose ids "fid_list" holds, in the
//     reverse of the order asked for when `reversed`, error number 2 for more ids than
//     `batchLimit`, 112 once a sign has served `signLasts` requests, -20 for the requests that
//     `refuseLinks` numbers;
//   - each link, "http://127.0.0.1:PORT/dl/FSID", serves the file's bytes, unless the row names
//     another download host, whose link, made afresh, each answer then gives;
//   - and, where a row asks for them, the faults of a network and a busy service: a page with
//     another status, a link answer cut short or answered 503.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quorvel::testing_support {

class ExpiringDownloadHost;

struct FakeShare {
  std::string id;  // the short name: the share is at "/s/1" + id
  // Files and folders in the order the service lists them: "a/b.txt" and its bytes; a path that
  // ends in "/" is a folder (one that holds nothing needs no other row).
  std::vector<std::pair<std::string, std::string>> tree;
  std::string code{};                      // the extraction code; empty: none
  bool httpOnlyKey = false;                // the cookie that carries the key is HttpOnly
  int batchLimit = 100;                    // the most ids one link request may carry
  int signLasts = 0;                       // link requests one page's sign serves; 0: for ever
  bool reversed = false;                   // links listed in the reverse of the order asked for
  std::vector<int> refuseLinks{};          // link requests (1 for the first) answered -20
  std::vector<int> refuseListings{};       // listing requests answered -20
  std::vector<std::string> missingOnce{};  // paths left out of the first answer asking for them
  int pageStatus = 200;  // the share page's status for its first `pageFailures` requests
  int pageFailures = 0;
  std::vector<int> cutLinks{};               // link requests whose answer stops half-way (a reset)
  std::vector<int> busyLinks{};              // link requests answered "503 Service Unavailable"
  ExpiringDownloadHost* linkHost = nullptr;  // where the links lead; none: the service itself
  int listingDelayMs = 0;  // each listing answer held back this long, as a slow service
};

}  // namespace quorvel::testing_support
