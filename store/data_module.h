// TDM: the service module of one request. Every table operation takes it first
// and works through its one connection, its one query and its payload tables.
#pragma once

#include "store/database.h"
#include "store/dataset.h"
#include "store/host_link.h"
#include "store/query.h"

namespace quarvo {

class TDM {
 public:
  // Counts itself on the host's access counter.
  TDM(HostLink& host, ConnectionPool& pool, std::function<ConnectionParams()> params_source)
      : host(host), Database1(pool, std::move(params_source)), Query1(Database1) {
    host.IncrementaAcessos();
  }

  HostLink& host;
  Database Database1;
  Query Query1;
  DataSet FDMemTable1;
  DataSet FDMemTable2;
};

}  // namespace quarvo
